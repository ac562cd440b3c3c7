// Loading an existing VIDEO_TS folder, and the pack-by-pack account of a VOB.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datawriter.h"
#include "dvd.h"
#include "engine_fixtures.h"
#include "jx.h"
#include "pack_builder.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A VIDEO_TS folder as the engine's tables describe it: set 1 with menu and title, set 2 with a
// title, the VOBs copied as they are.
class ReadDVDTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto menu = fileFor(vobFixture("ntsc_menu.mpg"));
        source.addMenuVOB(1, menu, 0, 3, 0, 0, 0);
        auto title = fileFor(vobFixture("ntsc_title.mpg"));
        source.addTitleVOB(1, 1, title, 0, 3, 0, 0, 0);
        auto second = fileFor(vobFixture("ntsc_title2.mpg"));
        source.addTitleVOB(2, 1, second, 0, 3, 0, 0, 0);
        source.resetTables();
        source.calculateVMGIOffsets(source.vmg);
        makeDisc("disc");
    }
    // Writes the disc into a fresh folder under the scratch folder, which then is the one read.
    void makeDisc(const std::string& name) {
        root = scratch.file(name);
        fs::create_directories(folder());
        write(source.vmg, "VIDEO_TS.IFO");
        write(source.videoTitleSets[0].ifo, "VTS_01_0.IFO");
        write(source.videoTitleSets[1].ifo, "VTS_02_0.IFO");
        fs::copy_file(vobFixture("ntsc_menu.mpg"), folder() + "/VTS_01_0.VOB");
        fs::copy_file(vobFixture("ntsc_title.mpg"), folder() + "/VTS_01_1.VOB");
        fs::copy_file(vobFixture("ntsc_title2.mpg"), folder() + "/VTS_02_1.VOB");
    }
    std::string folder() const { return root + "/VIDEO_TS"; }
    void write(DVDField& tree, const std::string& name) {
        auto file = fileFor(folder() + "/" + name);
        source.writeFieldToFile(tree, file);
    }
    // The error of reading the folder, "" when it reads.
    std::string readError() {
        JXFileManagerStd manager(root.c_str());
        try {
            dvd.readDVD(manager);
        } catch (const JXException& error) {
            return error.what();
        }
        return "";
    }
    void truncate(const std::string& name, uintmax_t bytes) { fs::resize_file(folder() + "/" + name, bytes); }
    void patch(const std::string& name, std::streamoff offset, std::vector<uint8_t> bytes) {
        std::fstream file(folder() + "/" + name, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(offset);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    ScratchFolder scratch;
    std::string root; // holds VIDEO_TS
    DVD source{nullptr};
    LineLogger logger;
    DVD dvd{&logger};
};

TEST_F(ReadDVDTest, OneTitleSetPerTitleWithItsVOBs) {
    fs::copy_file(vobFixture("ntsc_silent.mpg"), folder() + "/VIDEO_TS.VOB");
    ASSERT_EQ(readError(), "");
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.num_vts"), 2);
    EXPECT_EQ(dvd.vmgMenu.path, folder() + "/VIDEO_TS.VOB");
    EXPECT_EQ(dvd.vmgMenu.size, fs::file_size(vobFixture("ntsc_silent.mpg")));
    ASSERT_EQ(dvd.videoTitleSets.size(), 2u);

    const VideoTitleSet& a = dvd.videoTitleSets[0];
    EXPECT_EQ(a.firstTitle, 1);
    ASSERT_EQ(a.vobs.size(), 2u);
    EXPECT_EQ(a.vobs[0].path, folder() + "/VTS_01_0.VOB");
    EXPECT_EQ(a.vobs[1].path, folder() + "/VTS_01_1.VOB");
    const VideoTitleSet& b = dvd.videoTitleSets[1];
    EXPECT_EQ(b.firstTitle, 0);
    ASSERT_EQ(b.vobs.size(), 1u);
    EXPECT_EQ(b.vobs[0].path, folder() + "/VTS_02_1.VOB");
    EXPECT_EQ(b.vobs[0].size, fs::file_size(vobFixture("ntsc_title2.mpg")));

    for (size_t i = 0; i < 2; ++i) {
        for (const char* path :
             {"vtsi_mat.last_sector_vts", "vtsi_mat.sector_vtst_vobs", "vtsi_mat.video_attr_title",
              "vts_c_adt.num_vobs", "vtsi_mat.sector_vts_vobu_admap"})
            EXPECT_EQ(dvd.videoTitleSets[i].ifo.getNamedInt(path),
                      source.videoTitleSets[i].ifo.getNamedInt(path))
                << path;
    }
    EXPECT_EQ(
        dvd.vmg.getNamedValue("vmg_ptt_srpt.titles")->getArrayValue(1)->getNamedInt("sector_address"),
        source.vmg.getNamedValue("vmg_ptt_srpt.titles")->getArrayValue(1)->getNamedInt("sector_address"));
    // The listing follows the reading, with the manager's menu VOB between its IFO and BUP.
    const int n = dvd.vmg.sectorSize();
    char vobLine[64];
    std::snprintf(vobLine, sizeof vobLine, "%06d:  VIDEO_TS.VOB (%i)", n,
                  static_cast<int>(dvd.vmgMenu.sectors()));
    EXPECT_TRUE(logger.has("----- STRUCTURE ------"));
    EXPECT_TRUE(logger.has(vobLine));
    EXPECT_TRUE(logger.has("----- VSTI (2) ------"));
}

TEST_F(ReadDVDTest, MissingPiecesAreNamed) {
    fs::remove(folder() + "/VTS_02_0.IFO");
    EXPECT_EQ(readError(), "VTS_02_0.IFO file not found");
    EXPECT_EQ(dvd.videoTitleSets.size(), 2u) << "what was loaded before stays";

    fs::remove(folder() + "/VIDEO_TS.IFO");
    EXPECT_EQ(readError(), "VIDEO_TS.IFO file not found");
    fs::remove_all(folder());
    EXPECT_EQ(readError(), "VIDEO_TS directory not found");
}

// Pointers and counts that run past the file are refused with the file's name, never read.
TEST_F(ReadDVDTest, DamagedIFOsAreErrorsNamingTheFile) {
    struct Case {
        const char* name;
        uintmax_t truncateTo; // 0: keep the length
        std::streamoff offset;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"VIDEO_TS.IFO", 100, 0, {}},
        {"VIDEO_TS.IFO", 2048 + 10, 0, {}},
        // The title search table's sector pointer far past the end.
        {"VIDEO_TS.IFO", 0, 0xC4, {0x00, 0x00, 0x7F, 0xFF}},
        // A title count of 65535 in a table of one sector.
        {"VIDEO_TS.IFO", 0, 2048, {0xFF, 0xFF}},
        {"VTS_01_0.IFO", 3000, 0, {}},
        // The title chain table's sector pointer past the end.
        {"VTS_02_0.IFO", 0, 0xCC, {0x00, 0x01, 0x00, 0x00}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeDisc("damaged" + std::to_string(n++));
        if (c.truncateTo) truncate(c.name, c.truncateTo);
        if (!c.bytes.empty()) patch(c.name, c.offset, c.bytes);
        std::string error = readError();
        EXPECT_NE(error.find(folder() + "/" + c.name), std::string::npos) << error;
    }
}

class ReadVOBTest : public ::testing::Test {
protected:
    void read(const PackBuilder& stream) {
        auto file = fileFor(stream.write(scratch.file("diag.vob")));
        dvd.readVOB(file);
    }

    ScratchFolder scratch;
    LineLogger logger;
    DVD dvd{&logger};
};

// A sub-picture pack as the copy writes one: PES header with PTS, sub-stream, the unit's start.
std::vector<uint8_t> subPicturePack(DVD& dvd, std::optional<uint64_t> pts) {
    std::vector<uint8_t> pack(2048, 0);
    JXWriter writer(pack.data());
    writer.u(32, 0x000001BA);
    dvd.writePackHeader(writer, 0.1);
    const int granted = dvd.writePESHeader(writer, 0x000001BD, 300, pts);
    writer.u(8, 0x20);
    writer.u(16, 0x0100); // unit length
    writer.u(16, 0x00F0); // control sequence offset
    for (int i = 4; i < 0xF0; ++i)
        writer.u(8, 0x11);
    writer.u(16, 0);      // delay
    writer.u(16, 0x00F0); // next sequence: itself
    writer.seek(writer.getByteLength() + granted - 1 - 0xF4);
    dvd.writePaddingPacket(writer);
    return pack;
}

TEST_F(ReadVOBTest, EachPackIsAccountedFor) {
    PackBuilder stream;
    stream.navPack(0.0).videoPack(0.01, 48003, 2).audioPack(0.02).audioPack(0.03, 0xC0).paddingPack(0.04);
    stream.rawPack(subPicturePack(dvd, 48003)).rawPack(subPicturePack(dvd, std::nullopt));
    stream.navPack(0.5).videoPack(0.51, 60000, 1).paddingPack(0.6).tail(700);
    logger.lines.clear();
    read(stream);
    EXPECT_EQ(logger.count("Reading Sector "), 10);
    EXPECT_EQ(logger.lines[0], "Reading Sector 0 (muxrate=25200, timestamp=0.00000)");
    EXPECT_TRUE(logger.has("Reading Sector 9 (muxrate=25200, timestamp=0.60000)"));
    EXPECT_TRUE(logger.has("0x000000 ---- New Pack (muxrate=25200, rate_bound=0, 0x000000) ----"));
    EXPECT_TRUE(logger.has("  Pack System Header - 18"));
    EXPECT_EQ(logger.count("timestamp = "), 2) << "one summary per navigation pack";
    EXPECT_TRUE(logger.has("timestamp = 0.50, start = 0.00, playback = 0.00"));
    EXPECT_TRUE(logger.has("Video Frame 0"));
    EXPECT_TRUE(logger.has("Video Frame 2"));
    EXPECT_EQ(logger.count("Picture_Coding_Extension = "), 3);
    EXPECT_TRUE(logger.has(" *********************** PRIVATE STREAM 0x80 ***********************"));
    EXPECT_TRUE(logger.has("::::::::::::::: AUDIO STREAM ::::::::::::::::"));
    EXPECT_TRUE(logger.has("  PES Padding - 0x1BE (2028)"));
    EXPECT_TRUE(logger.has(" *********************** SUBPICTURE 0x20 (48003) ***********************"));
    EXPECT_TRUE(logger.has("   0x20::Length = 100, offset = F0"));
    EXPECT_TRUE(logger.has("  Delay=0, Offset=F0"));
    EXPECT_TRUE(logger.has("   SUBPICTURE PACKET"));
    EXPECT_TRUE(logger.has("0x000800 ---- New Pack (2028) ----"));
}

TEST_F(ReadVOBTest, StopsAfter1001Packs) {
    PackBuilder stream;
    for (int i = 0; i < 1005; ++i)
        stream.paddingPack(i * 0.001);
    read(stream);
    EXPECT_EQ(logger.count("Reading Sector "), 1001);
    EXPECT_TRUE(logger.has("Reading Sector 1000 (muxrate=25200, timestamp=1.00000)"));
}

TEST_F(ReadVOBTest, FixtureAndErrors) {
    auto title = fileFor(vobFixture("ntsc_title.mpg"));
    dvd.readVOB(title);
    EXPECT_EQ(logger.count("Reading Sector "),
              static_cast<int>(fs::file_size(vobFixture("ntsc_title.mpg")) / 2048));
    int keyFrames = 0;
    for (const ProbedPacket& packet : probeVideoPackets(vobFixture("ntsc_title.mpg")))
        keyFrames += packet.key;
    EXPECT_EQ(logger.count("timestamp = "), keyFrames) << "one summary per navigation pack";

    auto missing = fileFor(scratch.file("none.vob"));
    try {
        dvd.readVOB(missing);
        ADD_FAILURE();
    } catch (const JXException& error) {
        EXPECT_STREQ(error.what(), "file not found");
    }
    PackBuilder bad;
    bad.paddingPack(0).rawPack({0x00, 0x00, 0x01, 0xE0});
    EXPECT_THROW(read(bad), JXException);
}

} // namespace
