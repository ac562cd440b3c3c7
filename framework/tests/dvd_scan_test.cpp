// The VOB scan: exact cases from hand-built streams, and ffmpeg's DVD muxer judged by ffprobe.
#include <gtest/gtest.h>

#include "dvd.h"
#include "engine_fixtures.h"
#include "jx.h"
#include "pack_builder.h"
#include "scratch_folder.h"

namespace {

class ScanTest : public ::testing::Test {
protected:
    // Scans the stream as a VOB with sub-pictures of the given pack counts.
    VOBFile scan(const PackBuilder& stream, std::vector<uint32_t> subPictureSectors = {},
                 double rate = 30.0) {
        VOBFile vob;
        vob.path = stream.write(scratch.file("test.vob"));
        for (uint32_t sectors : subPictureSectors) {
            vob.subPictures.emplace_back();
            vob.subPictures.back().sectorCount = sectors;
        }
        dvd.analyseVOB(vob, rate);
        return vob;
    }

    ScratchFolder scratch;
    LineLogger logger;
    DVD dvd{&logger};
};

// Three VOBUs with audio, pictures spread over packs, a PTS of 0 and 3 sub-picture packs.
PackBuilder threeVOBUs() {
    PackBuilder stream;
    stream
        .navPack(0.0)                     // 0
        .videoPack(0.01, 10000, 1)        // 1
        .audioPack(0.02)                  // 2
        .videoPack(0.03, std::nullopt, 2) // 3: pictures 2 and 3
        .videoPack(0.04, 0, 1)            // 4: picture 4, PTS 0
        .navPack(0.5)                     // 5
        .videoPack(0.51, 0, 0)            // 6: PTS 0 counts as none
        .videoPack(0.52, 30000, 1)        // 7
        .audioPack(0.53, 0xC0)            // 8
        .navPack(1.0)                     // 9
        .videoPack(1.01, 50000, 1)        // 10
        .videoPack(1.02, 53003, 0);       // 11
    return stream;
}

TEST_F(ScanTest, UnitsCountTheInsertedSubPicturePacks) {
    VOBFile vob = scan(threeVOBUs(), {1, 2});
    ASSERT_EQ(vob.vobus.size(), 3u);
    const VOBU& a = vob.vobus[0];
    const VOBU& b = vob.vobus[1];
    const VOBU& c = vob.vobus[2];
    // Packs 0 and 1 keep their sectors; pack k >= 2 lies at k + 3.
    EXPECT_EQ(a.startSector, 0);
    EXPECT_EQ(b.startSector, 8);
    EXPECT_EQ(c.startSector, 12);
    EXPECT_EQ(a.sectorCount, 8);
    EXPECT_EQ(b.sectorCount, 4);
    EXPECT_EQ(c.sectorCount, 3);
    // Offsets in the first unit count the inserted packs too, so they point at written packs.
    EXPECT_EQ(a.firstAudioOffset, 5);
    EXPECT_EQ(a.firstRefEnd, 6);
    EXPECT_EQ(a.secondRefEnd, 6);
    EXPECT_EQ(a.thirdRefEnd, 7);
    EXPECT_EQ(b.firstAudioOffset, 3);
    EXPECT_EQ(b.firstRefEnd, 0) << "one picture only";
    EXPECT_TRUE(b.hasVideo);
    EXPECT_EQ(c.firstAudioOffset, 0);
    // First PTS: never reduced on the first and the last unit, two frames earlier between.
    EXPECT_EQ(a.firstPTS, 10000u);
    EXPECT_EQ(b.firstPTS, 30000u - 6006u);
    EXPECT_EQ(c.firstPTS, 50000u);
    EXPECT_EQ(a.lastPTS, b.firstPTS);
    EXPECT_EQ(b.lastPTS, c.firstPTS);
    EXPECT_EQ(c.lastPTS, 53003u) << "the last video PTS, no frame added";
    EXPECT_DOUBLE_EQ(a.scr, 0.0);
    EXPECT_NEAR(b.scr, 0.5, 1e-6);
    EXPECT_NEAR(vob.duration, 1.02, 1e-6);
}

TEST_F(ScanTest, WithoutSubPicturesAndAtPALRate) {
    VOBFile vob = scan(threeVOBUs(), {}, 25.0);
    ASSERT_EQ(vob.vobus.size(), 3u);
    EXPECT_EQ(vob.vobus[1].startSector, 5);
    EXPECT_EQ(vob.vobus[2].startSector, 9);
    EXPECT_EQ(vob.vobus[0].sectorCount + vob.vobus[1].sectorCount + vob.vobus[2].sectorCount, 12);
    EXPECT_EQ(vob.vobus[0].firstAudioOffset, 2);
    EXPECT_EQ(vob.vobus[0].firstRefEnd, 3);
    EXPECT_EQ(vob.vobus[1].firstPTS, 30000u - 7200u);
}

TEST_F(ScanTest, NavigationPackAtIndexOneKeepsItsSector) {
    PackBuilder stream;
    stream.videoPack(0.0, 5000, 1).navPack(0.1).videoPack(0.2, 8000, 1).navPack(0.6).videoPack(0.7, 20000, 1);
    VOBFile vob = scan(stream, {2});
    ASSERT_EQ(vob.vobus.size(), 2u);
    EXPECT_EQ(vob.vobus[0].startSector, 1);
    EXPECT_EQ(vob.vobus[1].startSector, 5);
    EXPECT_EQ(vob.vobus[0].sectorCount, 4);
    EXPECT_EQ(vob.vobus[1].sectorCount, 2);
    EXPECT_EQ(vob.vobus[0].firstPTS, 5000u) << "a PTS before the first navigation pack counts for it";
    EXPECT_EQ(vob.vobus[1].firstPTS, 20000u);
    EXPECT_FALSE(vob.vobus[0].hasVideo && vob.vobus[0].firstRefEnd != 0);
}

TEST_F(ScanTest, NoNavigationPackStillGivesTheDuration) {
    PackBuilder stream;
    stream.videoPack(0.0, 3003, 1).audioPack(0.7).paddingPack(2.5);
    VOBFile vob = scan(stream);
    EXPECT_TRUE(vob.vobus.empty());
    EXPECT_NEAR(vob.duration, 2.5, 1e-6);
}

TEST_F(ScanTest, ATailShorterThanAPackIsIgnored) {
    PackBuilder stream;
    stream.navPack(0.0).videoPack(0.1, 3003, 1).videoPack(0.4, 6006, 1).tail(2047);
    VOBFile vob = scan(stream);
    ASSERT_EQ(vob.vobus.size(), 1u);
    EXPECT_EQ(vob.vobus[0].sectorCount, 3);
    EXPECT_NEAR(vob.duration, 0.4, 1e-6);
}

TEST_F(ScanTest, RescanReplacesTheUnits) {
    PackBuilder stream = threeVOBUs();
    VOBFile vob = scan(stream);
    dvd.analyseVOB(vob, 30.0);
    EXPECT_EQ(vob.vobus.size(), 3u);
}

TEST_F(ScanTest, PacketsAfterThePCIAreNotLookedAt) {
    // A navigation pack whose private stream 2 is followed by a video packet with a picture.
    std::vector<uint8_t> pack = PackBuilder::packHeader(0.0);
    pack.insert(pack.end(), {0x00, 0x00, 0x01, 0xBF, 0x00, 0x02, 0x00, 0x00});
    pack.insert(pack.end(), {0x00, 0x00, 0x01, 0xE0, 0x00, 0x1A, 0x81, 0x80, 0x05});
    std::vector<uint8_t> pts = PackBuilder::ptsBytes(7777);
    pack.insert(pack.end(), pts.begin(), pts.end());
    pack.insert(pack.end(),
                {0x00, 0x00, 0x01, 0xB5, 0x8F, 0xFF, 0xF3, 0x41, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    PackBuilder stream;
    stream.rawPack(pack).videoPack(0.1, 9000, 0);
    VOBFile vob = scan(stream);
    ASSERT_EQ(vob.vobus.size(), 1u);
    EXPECT_FALSE(vob.vobus[0].hasVideo);
    EXPECT_EQ(vob.vobus[0].firstPTS, 9000u);
}

// Damaged lengths end the walk of their pack; nothing outside the pack is read and the scan goes on.
TEST_F(ScanTest, LengthsPastThePackEndTheWalk) {
    std::vector<std::vector<uint8_t>> damaged;
    { // a video packet longer than the pack
        std::vector<uint8_t> pack = PackBuilder::packHeader(0.1);
        pack.insert(pack.end(), {0x00, 0x00, 0x01, 0xE0, 0x07, 0xF0, 0x81, 0x80, 0x05});
        std::vector<uint8_t> pts = PackBuilder::ptsBytes(1111);
        pack.insert(pack.end(), pts.begin(), pts.end());
        damaged.push_back(pack);
    }
    { // a PES header length past its packet
        std::vector<uint8_t> pack = PackBuilder::packHeader(0.1);
        pack.insert(pack.end(), {0x00, 0x00, 0x01, 0xE0, 0x00, 0x08, 0x81, 0x80, 0xF0});
        damaged.push_back(pack);
    }
    { // a PTS flag without room for the PTS
        std::vector<uint8_t> pack = PackBuilder::packHeader(0.1);
        pack.insert(pack.end(), {0x00, 0x00, 0x01, 0xE0, 0x00, 0x03, 0x81, 0x80, 0x01});
        damaged.push_back(pack);
    }
    { // an audio packet reaching the last bytes, then a start code cut by the pack end
        std::vector<uint8_t> pack = PackBuilder::packHeader(0.1);
        pack.insert(pack.end(), {0x00, 0x00, 0x01, 0xBD, 0x07, 0xE6});
        pack.resize(2044, 0xFF);
        pack.insert(pack.end(), {0x00, 0x00, 0x01, 0xE0});
        damaged.push_back(pack);
    }
    { // bytes that are not a start code
        std::vector<uint8_t> pack = PackBuilder::packHeader(0.1);
        pack.insert(pack.end(), {0x12, 0x34, 0x56, 0x78});
        damaged.push_back(pack);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        PackBuilder stream;
        stream.navPack(0.0).rawPack(damaged[i]).videoPack(0.2, 4000, 1);
        VOBFile vob = scan(stream);
        ASSERT_EQ(vob.vobus.size(), 1u);
        EXPECT_EQ(vob.vobus[0].firstPTS, 4000u) << "the damaged packet gave no PTS";
        EXPECT_EQ(vob.vobus[0].sectorCount, 3);
    }
}

// The video stream is searched across its packets: a picture coding extension whose start
// code is cut by the end of a packet is still counted.
TEST_F(ScanTest, StartCodesCutBetweenPacketsAreFound) {
    const std::vector<uint8_t> extension = {0x00, 0x00, 0x01, 0xB5, 0x8F, 0xFF};
    for (size_t cut : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(cut);
        PackBuilder stream;
        stream.navPack(0.0).videoPack(0.01, 3003, 1).audioPack(0.015);
        stream.videoPackEndingWith(0.02, std::vector<uint8_t>(extension.begin(), extension.begin() + cut));
        stream.videoPackStartingWith(0.03, std::vector<uint8_t>(extension.begin() + cut, extension.end()));
        VOBFile vob = scan(stream);
        ASSERT_EQ(vob.vobus.size(), 1u);
        EXPECT_EQ(vob.vobus[0].firstRefEnd, 4) << "the second picture's pack holds its identifier";
        EXPECT_EQ(vob.vobus[0].secondRefEnd, 0);
    }
}

TEST_F(ScanTest, MissingFileAndBadPackStartAreErrors) {
    VOBFile missing;
    missing.path = scratch.file("none.vob");
    try {
        dvd.analyseVOB(missing, 30.0);
        ADD_FAILURE() << "no error";
    } catch (const JXException& error) {
        EXPECT_EQ(std::string(error.what()), scratch.file("none.vob") + " - file not found");
    }

    PackBuilder stream;
    stream.navPack(0.0).videoPack(0.1, 3003, 1).rawPack({0x00, 0x00, 0x01, 0xBB});
    VOBFile vob;
    vob.path = stream.write(scratch.file("bad.vob"));
    try {
        dvd.analyseVOB(vob, 30.0);
        ADD_FAILURE() << "no error";
    } catch (const JXException& error) {
        EXPECT_STREQ(error.what(), "Expected startcode 0x0000001BA, not found");
    }
    EXPECT_EQ(vob.vobus.size(), 1u) << "what was found stays";
}

// ffmpeg's DVD muxer writes one navigation pack per GOP: one VOBU per key frame.
TEST_F(ScanTest, FixturesAgreeWithFFprobe) {
    struct Case {
        const char* name;
        double rate;
        bool audio;
    };
    for (const Case& c : {Case{"ntsc_title.mpg", 30.0, true}, Case{"ntsc_title2.mpg", 30.0, true},
                          Case{"ntsc_menu.mpg", 30.0, true}, Case{"ntsc_silent.mpg", 30.0, false},
                          Case{"ntsc_mp2.mpg", 30.0, true}, Case{"pal_title.mpg", 25.0, true}}) {
        SCOPED_TRACE(c.name);
        std::string path = vobFixture(c.name);
        std::vector<ProbedPacket> packets = probeVideoPackets(path);
        ASSERT_FALSE(packets.empty());
        size_t keyFrames = 0;
        for (const ProbedPacket& packet : packets)
            keyFrames += packet.key ? 1 : 0;

        VOBFile vob(fileFor(path));
        dvd.analyseVOB(vob, c.rate);
        ASSERT_EQ(vob.vobus.size(), keyFrames);
        EXPECT_EQ(std::to_string(vob.vobus[0].firstPTS), packets[0].pts);
        int sectors = 0;
        for (size_t i = 0; i < vob.vobus.size(); ++i) {
            const VOBU& vobu = vob.vobus[i];
            EXPECT_EQ(vobu.startSector, sectors);
            sectors += vobu.sectorCount;
            EXPECT_TRUE(vobu.hasVideo);
            EXPECT_GT(vobu.firstRefEnd, 0);
            EXPECT_EQ(vobu.firstAudioOffset > 0, c.audio) << i;
            if (i + 1 < vob.vobus.size()) {
                EXPECT_EQ(vobu.lastPTS, vob.vobus[i + 1].firstPTS);
                EXPECT_LT(vobu.scr, vob.vobus[i + 1].scr);
            }
        }
        EXPECT_EQ(static_cast<uint64_t>(sectors), vob.size / 2048);
        EXPECT_GT(vob.duration, vob.vobus.back().scr);
    }
    EXPECT_EQ(probeVideoPackets(vobFixture("ntsc_title.mpg"))[0].pts, "48003");
}

} // namespace
