// The bytes of a written disc are fixed: speed work on the scan, the copy and the streams must
// not change one of them. The checksums below were taken from the writer before any of that
// work; they hold for the fixtures this ffmpeg makes, so with other fixture bytes (another
// ffmpeg build) the comparison is skipped rather than failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "facade_fixture.h"
#include "scratch_folder.h"

namespace {

uint64_t fnv1a(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint64_t h = 1469598103934665603ull;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof(buffer));
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            h ^= static_cast<uint8_t>(buffer[i]);
            h *= 1099511628211ull;
        }
    }
    return h;
}

std::map<std::string, uint64_t> checksums(const std::string& folder) {
    std::map<std::string, uint64_t> sums;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        sums[entry.path().filename().string()] = fnv1a(entry.path().string());
    return sums;
}

const std::map<std::string, uint64_t> kFixtures = {
    {"ntsc_menu.mpg", 0x70ABA5A93AE54D8Full},
    {"ntsc_silent.mpg", 0x4D50F5432C2446CFull},
    {"ntsc_title.mpg", 0x3D9057BCE257ADFFull},
    {"ntsc_title2.mpg", 0x6C1F86CA745B8368ull},
};
const std::map<std::string, uint64_t> kWritten = {
    {"VIDEO_TS.BUP", 0xE0A9B9EF5F66C78Full}, {"VIDEO_TS.IFO", 0xE0A9B9EF5F66C78Full},
    {"VTS_01_0.BUP", 0x4F791ADF31B83D8Eull}, {"VTS_01_0.IFO", 0x4F791ADF31B83D8Eull},
    {"VTS_01_0.VOB", 0xA5088B2E21A60520ull}, {"VTS_01_1.VOB", 0x324EF5E72AFB1B30ull},
    {"VTS_02_0.BUP", 0x9C26167F28B0AC05ull}, {"VTS_02_0.IFO", 0x9C26167F28B0AC05ull},
    {"VTS_02_1.VOB", 0xCF26EC122AD84C5Bull}, {"VTS_03_0.BUP", 0x2B1D086E647251C0ull},
    {"VTS_03_0.IFO", 0x2B1D086E647251C0ull}, {"VTS_03_1.VOB", 0xCDC1BEF7FC643602ull},
};

TEST(OutputStability, AMenuDiscIsWrittenByteForByteAsBefore) {
    std::map<std::string, uint64_t> fixtures;
    for (const char* name : {"ntsc_menu.mpg", "ntsc_title.mpg", "ntsc_title2.mpg", "ntsc_silent.mpg"})
        fixtures[name] = fnv1a(vobFixture(name));
    ScratchFolder work;
    const std::string folder = work.file("DVD");
    std::filesystem::create_directory(folder);
    MenuDisc disc;
    disc.titles = {{"ntsc_title.mpg"}, {"ntsc_title2.mpg"}, {"ntsc_silent.mpg", MarlDVD::kAudioNone}};
    std::optional<DVDError> error = authorMenuDisc(disc, folder);
    ASSERT_FALSE(error) << error->message();
    std::map<std::string, uint64_t> written = checksums(folder + "/VIDEO_TS");
    if (std::getenv("MARL_PRINT_CHECKSUMS")) {
        for (const auto& [name, sum] : fixtures)
            printf("{\"%s\", 0x%016llXull},\n", name.c_str(), (unsigned long long)sum);
        for (const auto& [name, sum] : written)
            printf("{\"%s\", 0x%016llXull},\n", name.c_str(), (unsigned long long)sum);
    }
    if (fixtures != kFixtures) GTEST_SKIP() << "the fixtures differ from those the checksums were taken from";
    EXPECT_EQ(written, kWritten);
}

} // namespace
