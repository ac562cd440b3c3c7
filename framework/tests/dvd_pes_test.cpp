// Pack and PES headers as the engine reads and writes them.
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "dataparser.h"
#include "datawriter.h"
#include "dvd.h"
#include "engine_fixtures.h"
#include "pack_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

class PESTest : public ::testing::Test {
protected:
    Bytes written(int count) const { return Bytes(buffer, buffer + count); }

    LineLogger logger;
    DVD dvd{&logger};
    uint8_t buffer[2048] = {};
    JXWriter writer{buffer};
};

TEST_F(PESTest, PackHeaderForSCRZero) {
    writer.u(32, 0x000001BA);
    dvd.writePackHeader(writer, 0.0);
    EXPECT_EQ(written(writer.getByteLength()),
              (Bytes{0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8}));
}

TEST_F(PESTest, PackHeadersMatchTheStandardAndReadBack) {
    for (double scr : {0.0, 0.0002, 0.5, 1.6, 2.05, 59.94, 3600.123456, 40000.0}) {
        SCOPED_TRACE(scr);
        std::memset(buffer, 0, sizeof buffer);
        JXWriter out(buffer);
        out.u(32, 0x000001BA);
        dvd.writePackHeader(out, scr);
        ASSERT_EQ(out.getByteLength(), 14);
        EXPECT_EQ(written(14), PackBuilder::packHeader(scr));

        JXParser in(buffer, 14, nullptr);
        in.u(32);
        double read = -1;
        unsigned muxRate = 0;
        dvd.readPackHeader(in, read, muxRate);
        EXPECT_EQ(muxRate, 25200u);
        EXPECT_EQ(in.bytePosition, 14);
        EXPECT_NEAR(read, scr, 1.0 / 27000000.0 * 2);
    }
}

TEST_F(PESTest, PackHeaderStuffingIsSkipped) {
    Bytes pack = PackBuilder::packHeader(1.0);
    pack[13] |= 3;
    pack.insert(pack.end(), {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0xBB});
    JXParser in(pack.data(), static_cast<int>(pack.size()), nullptr);
    in.u(32);
    double scr = 0;
    unsigned muxRate = 0;
    dvd.readPackHeader(in, scr, muxRate);
    EXPECT_EQ(in.bytePosition, 17);
    EXPECT_DOUBLE_EQ(scr, 1.0);
}

TEST_F(PESTest, PESHeaderWithAndWithoutPTS) {
    int granted = dvd.writePESHeader(writer, 0x000001BD, 100, 0x12345678u);
    EXPECT_EQ(granted, 100);
    Bytes expected = {0x00, 0x00, 0x01, 0xBD, 0x00, 111, 0x81, 0x81, 0x08};
    Bytes pts = PackBuilder::ptsBytes(0x12345678u);
    expected.insert(expected.end(), pts.begin(), pts.end());
    expected.insert(expected.end(), {0x1E, 0x60, 0x3A});
    EXPECT_EQ(written(writer.getByteLength()), expected);
    EXPECT_EQ(logger.lines.back(), "ORiginal = 305419896, PTS = 305419896, 3393.554400");

    JXWriter plain(buffer);
    EXPECT_EQ(dvd.writePESHeader(plain, 0x000001E0, 10, std::nullopt), 10);
    EXPECT_EQ(written(plain.getByteLength()), (Bytes{0x00, 0x00, 0x01, 0xE0, 0x00, 13, 0x81, 0x00, 0x00}));
}

// A PTS of 0 is a time stamp like any other: it is written, not taken for "none".
TEST_F(PESTest, PTSZeroIsWritten) {
    dvd.writePESHeader(writer, 0x000001BD, 10, uint64_t{0});
    EXPECT_EQ(written(writer.getByteLength()), (Bytes{0x00, 0x00, 0x01, 0xBD, 0x00, 21, 0x81, 0x81, 0x08,
                                                      0x21, 0x00, 0x01, 0x00, 0x01, 0x1E, 0x60, 0x3A}));
    JXParser in(buffer, writer.getByteLength(), nullptr);
    in.u64(48);
    uint64_t pts = 99;
    EXPECT_TRUE(dvd.readPESHeader(in, &pts));
    EXPECT_EQ(pts, 0u);
}

TEST_F(PESTest, GrantedPayloadFitsThePack) {
    struct Case {
        int before; // bytes in the pack before the start code
        int requested;
        bool pts;
        int granted;
    };
    const Case cases[] = {
        {14, 5000, false, 2025}, {14, 5000, true, 2017}, {14, 2025, false, 2025},
        {14, 2018, true, 2017},  {14, 100, true, 100},   {14, 0, false, 0},
        {0, 9999, false, 2039},  {2020, 50, true, 11},   {2030, 50, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.requested << " " << c.pts);
        std::memset(buffer, 0, sizeof buffer);
        JXWriter out(buffer);
        for (int i = 0; i < c.before; ++i)
            out.u(8, 0xAA);
        std::optional<uint64_t> pts;
        if (c.pts) pts = 90000;
        EXPECT_EQ(dvd.writePESHeader(out, 0x000001BD, c.requested, pts), c.granted);
        int length = (buffer[c.before + 4] << 8) | buffer[c.before + 5];
        EXPECT_EQ(length, c.granted + (c.pts ? 11 : 3));
        if (c.before == 14 && c.granted > 1000) {
            EXPECT_EQ(out.getByteLength() + c.granted, 2048) << "the pack is filled exactly";
        }
    }
}

TEST_F(PESTest, PESHeaderReadsBackToThePayload) {
    for (std::optional<uint64_t> pts : {std::optional<uint64_t>{}, std::optional<uint64_t>{48003},
                                        std::optional<uint64_t>{0x1FFFFFFFFull}}) {
        std::memset(buffer, 0, sizeof buffer);
        JXWriter out(buffer);
        dvd.writePESHeader(out, 0x000001E0, 50, pts);
        const int payload = out.getByteLength();
        JXParser in(buffer, 2048, nullptr);
        in.u64(48);
        uint64_t read = 7;
        EXPECT_EQ(dvd.readPESHeader(in, &read), pts.has_value());
        EXPECT_EQ(in.bytePosition, payload);
        // Bit 32 of a time stamp is dropped on reading.
        if (pts) {
            EXPECT_EQ(read, *pts & 0xFFFFFFFFu);
        }
        in.setBitPosition(48);
        EXPECT_EQ(dvd.readPESHeader(in, nullptr), pts.has_value());
    }
    // A PTS and DTS header: the DTS is skipped by the header length.
    Bytes header = {0x81, 0xC0, 0x0A};
    Bytes pts = PackBuilder::ptsBytes(3003);
    pts[0] = (pts[0] & 0x0F) | 0x30;
    header.insert(header.end(), pts.begin(), pts.end());
    Bytes dts = PackBuilder::ptsBytes(0);
    dts[0] = (dts[0] & 0x0F) | 0x10;
    header.insert(header.end(), dts.begin(), dts.end());
    header.push_back(0x42);
    JXParser in(header.data(), static_cast<int>(header.size()), nullptr);
    uint64_t read = 0;
    EXPECT_TRUE(dvd.readPESHeader(in, &read));
    EXPECT_EQ(read, 3003u);
    EXPECT_EQ(in.readByte(), 0x42);
}

TEST_F(PESTest, PaddingCompletesThePack) {
    for (int used : {14, 100, 2042}) {
        std::memset(buffer, 0, sizeof buffer);
        JXWriter out(buffer);
        for (int i = 0; i < used; ++i)
            out.u(8, 0);
        ASSERT_TRUE(dvd.writePaddingPacket(out));
        EXPECT_EQ(out.getByteLength(), 2048);
        EXPECT_EQ(Bytes(buffer + used, buffer + used + 4), (Bytes{0x00, 0x00, 0x01, 0xBE}));
        EXPECT_EQ((buffer[used + 4] << 8) | buffer[used + 5], 2048 - used - 6);
        if (used < 2042) {
            EXPECT_EQ(buffer[2047], 0xFF);
        }
    }
    JXWriter full(buffer);
    full.seek(2043);
    EXPECT_FALSE(dvd.writePaddingPacket(full));
    EXPECT_EQ(full.bitPosition, 2043 * 8);
}

} // namespace
