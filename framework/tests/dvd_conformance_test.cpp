// Written discs judged by the readers of the field: libdvdread (our dvd_check), lsdvd, ffprobe
// and ffmpeg, genisoimage and isoinfo. An NTSC menu disc with buttons, highlight and three
// titles (one without audio), a PAL disc, and a title split over several VOB parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dvd.h"
#include "dvd_judges.h"
#include "engine_fixtures.h"
#include "facade_fixture.h"
#include "file_fixture.h"
#include "filemanager.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The engine writes the audio attribute's channel field as 2 (binary 010) on purpose; lsdvd
// shows the field plus one.
constexpr int kLsdvdChannels = 3;
// A title's length is the SCR of its last pack; ffmpeg's DVD muxer starts the clock a little
// before the first picture.
constexpr double kLengthTolerance = 0.6;

struct JudgedTitle {
    double seconds;
    bool audio;
};

struct Expectation {
    std::string fps;
    std::string format;
    int height;
    std::vector<JudgedTitle> titles;
    bool menu; // set 1 carries a menu with two highlight sub-picture streams
};

std::string vtsFile(const std::string& folder, int vts, int part, const char* extension) {
    return folder + "/VIDEO_TS/" + vtsName(vts, part, extension);
}

uint64_t sectorsOf(unsigned long long bytes) {
    return (bytes + 2047) / 2048;
}

// libdvdread opens every IFO without a complaint, lists one title per set and finds a nav pack
// at every VOBU map entry, linked to the next; also when the BUP files are not there to fall
// back on.
void judgeWithDvdread(const std::string& folder, const Expectation& expected, CheckedDisc& checked) {
    CheckedDisc disc = dvdCheck(folder);
    EXPECT_TRUE(disc.ok) << disc.run.output;
    EXPECT_EQ(readerComplaints(disc.run.output), std::vector<std::string>{}) << disc.run.output;
    ASSERT_EQ(disc.titles.size(), expected.titles.size()) << disc.run.output;
    for (size_t i = 0; i < disc.titles.size(); ++i) {
        EXPECT_EQ(disc.titles[i].vts, static_cast<int>(i) + 1);
        EXPECT_EQ(disc.titles[i].ttn, 1);
    }
    checked = disc;

    ScratchFolder bare;
    fs::copy(folder, bare.path(), fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(bare.file("VIDEO_TS")))
        if (entry.path().extension() == ".BUP") fs::remove(entry.path());
    CheckedDisc withoutBackups = dvdCheck(bare.path());
    EXPECT_TRUE(withoutBackups.ok) << withoutBackups.run.output;
    EXPECT_EQ(readerComplaints(withoutBackups.run.output), std::vector<std::string>{});
}

void judgeWithLsdvd(const std::string& folder, const Expectation& expected) {
    std::vector<LsdvdTitle> titles = lsdvd(folder);
    ASSERT_EQ(titles.size(), expected.titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE("lsdvd title " + std::to_string(i + 1));
        const LsdvdTitle& t = titles[i];
        EXPECT_EQ(t.chapters, 1);
        EXPECT_EQ(t.cells, 1);
        EXPECT_NEAR(t.length, expected.titles[i].seconds, kLengthTolerance);
        EXPECT_EQ(t.fps, expected.fps);
        EXPECT_EQ(t.format, expected.format);
        EXPECT_EQ(t.aspect, "16/9");
        EXPECT_EQ(t.width, 720);
        EXPECT_EQ(t.height, expected.height);
        if (!expected.titles[i].audio) {
            EXPECT_TRUE(t.audio.empty());
            continue;
        }
        ASSERT_EQ(t.audio.size(), 1u);
        EXPECT_EQ(t.audio[0].format, "ac3");
        EXPECT_EQ(t.audio[0].frequency, 48000);
        EXPECT_EQ(t.audio[0].channels, kLsdvdChannels);
    }
}

void judgeWithFFmpeg(const std::string& folder, const Expectation& expected) {
    if (expected.menu) {
        std::vector<std::string> codecs = probedCodecs(vtsFile(folder, 1, 0, "VOB"));
        EXPECT_EQ(std::count(codecs.begin(), codecs.end(), "mpeg2video"), 1);
        EXPECT_EQ(std::count(codecs.begin(), codecs.end(), "ac3"), 1);
        EXPECT_EQ(std::count(codecs.begin(), codecs.end(), "dvd_subtitle"), 2);
    }
    for (size_t i = 0; i < expected.titles.size(); ++i) {
        // A title split over parts is one stream: the parts are judged joined.
        ScratchFolder joined;
        std::string vob = vtsFile(folder, static_cast<int>(i) + 1, 1, "VOB");
        if (fs::exists(vtsFile(folder, static_cast<int>(i) + 1, 2, "VOB"))) {
            std::vector<uint8_t> all;
            for (int part = 1; fs::exists(vtsFile(folder, static_cast<int>(i) + 1, part, "VOB")); ++part) {
                const std::vector<uint8_t> bytes =
                    readFileBytes(vtsFile(folder, static_cast<int>(i) + 1, part, "VOB"));
                all.insert(all.end(), bytes.begin(), bytes.end());
            }
            vob = joined.file("joined.VOB");
            writeFileBytes(vob, all);
        }
        SCOPED_TRACE(vob);
        std::vector<std::string> codecs = probedCodecs(vob);
        EXPECT_EQ(std::count(codecs.begin(), codecs.end(), "mpeg2video"), 1);
        EXPECT_EQ(std::count(codecs.begin(), codecs.end(), "ac3"), expected.titles[i].audio ? 1 : 0);
        EXPECT_EQ(std::count(codecs.begin(), codecs.end(), "dvd_subtitle"), 0);
        EXPECT_EQ(decodeComplaints(vob), "");
    }
}

// genisoimage accepts the folder as DVD-Video and lays every set out where the video manager's
// title table says, each set's files in a row without a gap (a gap means a wrong IFO sector), and
// each set's own addresses agree with where its files lie.
void judgeImageLayout(const std::string& folder, const CheckedDisc& checked) {
    ScratchFolder out;
    const std::string iso = out.file("disc.iso");
    JudgeRun make = runJudge("genisoimage", {"-dvd-video", "-o", iso, folder});
    EXPECT_EQ(make.code, 0) << make.output;
    EXPECT_EQ(make.output.find("Unable to make a DVD-Video image"), std::string::npos) << make.output;
    std::map<std::string, ImageFile> files = imageFiles(iso);
    ASSERT_TRUE(files.count("VIDEO_TS.IFO")) << runJudge("isoinfo", {"-l", "-i", iso}).output;
    const unsigned base = files["VIDEO_TS.IFO"].extent;
    for (const CheckedTitle& title : checked.titles) {
        SCOPED_TRACE("title set " + std::to_string(title.vts));
        const std::string ifo = vtsName(title.vts, 0, "IFO");
        ASSERT_TRUE(files.count(ifo));
        const unsigned start = files[ifo].extent;
        EXPECT_EQ(start, base + title.sector);
        uint64_t next = start + sectorsOf(files[ifo].bytes);
        const uint64_t menu = next;
        uint64_t titleStart = next;
        for (int part = 0; part < 10; ++part) {
            const std::string vob = vtsName(title.vts, part, "VOB");
            if (!files.count(vob)) continue;
            EXPECT_EQ(files[vob].extent, next) << vob;
            next = files[vob].extent + sectorsOf(files[vob].bytes);
            if (part == 0) titleStart = next;
        }
        const std::string bup = vtsName(title.vts, 0, "BUP");
        EXPECT_EQ(files[bup].extent, next);

        ASSERT_TRUE(checked.sets.count(title.vts));
        const CheckedSet& set = checked.sets.at(title.vts);
        EXPECT_EQ(set.lastIFOSector, sectorsOf(files[ifo].bytes) - 1);
        EXPECT_EQ(set.menuVOBs, menu - start);
        EXPECT_EQ(set.titleVOBs, titleStart - start);
        EXPECT_EQ(set.lastSector, files[bup].extent + sectorsOf(files[bup].bytes) - 1 - start);
    }
}

void judgeDisc(const std::string& folder, const Expectation& expected) {
    CheckedDisc checked;
    {
        SCOPED_TRACE("libdvdread");
        judgeWithDvdread(folder, expected, checked);
    }
    {
        SCOPED_TRACE("lsdvd");
        judgeWithLsdvd(folder, expected);
    }
    {
        SCOPED_TRACE("ffprobe and ffmpeg");
        judgeWithFFmpeg(folder, expected);
    }
    {
        SCOPED_TRACE("genisoimage and isoinfo");
        judgeImageLayout(folder, checked);
    }
}

class DiscConformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = missingJudge()) GTEST_SKIP() << *missing << " is not installed";
        folder = work.file("DVD");
        fs::create_directory(folder);
    }

    ScratchFolder work;
    std::string folder;
};

TEST_F(DiscConformanceTest, NTSCMenuDiscWithATitleWithoutAudio) {
    MenuDisc disc;
    disc.titles = {{"ntsc_title.mpg"}, {"ntsc_title2.mpg"}, {"ntsc_silent.mpg", MarlDVD::kAudioNone}};
    std::optional<DVDError> error = authorMenuDisc(disc, folder);
    ASSERT_FALSE(error) << error->message();
    judgeDisc(folder, {"29.97", "NTSC", 480, {{3, true}, {2, true}, {2, false}}, true});
}

TEST_F(DiscConformanceTest, PALMenuDisc) {
    MenuDisc disc;
    disc.format = MarlDVD::kFormatPAL;
    disc.menu = "pal_title.mpg";
    disc.titles = {{"pal_title.mpg"}, {"pal_title.mpg"}};
    std::optional<DVDError> error = authorMenuDisc(disc, folder);
    ASSERT_FALSE(error) << error->message();
    judgeDisc(folder, {"25.00", "PAL", 576, {{3, true}, {3, true}}, true});
}

// A title VOB over the part limit goes on in VTS_01_2.VOB, ...; readers take the parts as one.
TEST_F(DiscConformanceTest, TitleSplitOverSeveralParts) {
    LineLogger log;
    DVD dvd(&log);
    std::unique_ptr<JXFileDescImpl> title = fileFor(vobFixture("ntsc_silent.mpg"));
    dvd.addTitleVOB(1, 1, title, kMovieFormatNTSC, kMovieRatio16x9, kMovieSize720, kMovieAudioNone,
                    kMovieSampleRate48k);
    std::unique_ptr<JXFileDescImpl> second = fileFor(vobFixture("ntsc_title.mpg"));
    dvd.addTitleVOB(2, 1, second, kMovieFormatNTSC, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3,
                    kMovieSampleRate48k);
    dvd.splitLimit = 256 * 2048;
    JXFileManagerStd manager(folder.c_str());
    dvd.writeDVD(manager);

    ASSERT_TRUE(fs::exists(vtsFile(folder, 1, 3, "VOB")));
    for (int part = 1; fs::exists(vtsFile(folder, 1, part, "VOB")); ++part)
        EXPECT_LE(fs::file_size(vtsFile(folder, 1, part, "VOB")), dvd.splitLimit) << part;
    EXPECT_FALSE(fs::exists(vtsFile(folder, 1, 0, "VOB")));
    // The names list the first part only.
    EXPECT_EQ(dvd.videoFileNames(),
              (std::vector<std::string>{"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP",
                                        "VTS_01_1.VOB", "VTS_02_0.IFO", "VTS_02_0.BUP", "VTS_02_1.VOB"}));
    judgeDisc(folder, {"29.97", "NTSC", 480, {{2, false}, {3, true}}, false});
}

} // namespace
