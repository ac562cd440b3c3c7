#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "datawriter.h"
#include "jx.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct WriteCase {
    const char* name;
    std::function<void(JXWriter&)> write;
    Bytes expected; // the first bytes of a zeroed 16-byte buffer afterwards
    int position;
};

TEST(JXWriter, WritesFieldsMostSignificantBitFirst) {
    const WriteCase cases[] = {
        {"u(3,5)", [](JXWriter& w) { w.u(3, 5); }, {0xA0}, 3},
        {"u(3,5) u(5,1)", [](JXWriter& w) { w.u(3, 5), w.u(5, 1); }, {0xA1}, 8},
        {"u(8) keeps the low byte", [](JXWriter& w) { w.u(8, 0x1AB); }, {0xAB}, 8},
        {"u(16)", [](JXWriter& w) { w.u(16, 0x1234); }, {0x12, 0x34}, 16},
        {"u(8) off a byte boundary", [](JXWriter& w) { w.u(4, 0xF), w.u(8, 0x5A); }, {0xF5, 0xA0}, 12},
        {"u(32)", [](JXWriter& w) { w.u(32, 0xDEADBEEF); }, {0xDE, 0xAD, 0xBE, 0xEF}, 32},
        {"n <= 0 writes nothing", [](JXWriter& w) { w.u(0, 1), w.u(-3, 7), w.u64(0, 1); }, {0x00}, 0},
        {"u above 32 bits is zero-extended",
         [](JXWriter& w) { w.u(40, 0x12345678); },
         {0x00, 0x12, 0x34, 0x56, 0x78},
         40},
        {"u64(40)", [](JXWriter& w) { w.u64(40, 4328719365ull); }, {0x01, 0x02, 0x03, 0x04, 0x05}, 40},
        {"u64(64)",
         [](JXWriter& w) { w.u64(64, 0x8000000000000001ull); },
         {0x80, 0, 0, 0, 0, 0, 0, 0x01},
         64},
        {"s(4,-1)", [](JXWriter& w) { w.s(4, -1); }, {0xF0}, 4},
        {"s(8,-2)", [](JXWriter& w) { w.s(8, -2); }, {0xFE}, 8},
        {"writeByte off a byte boundary",
         [](JXWriter& w) { w.writeBit(1), w.writeByte(0xFF); },
         {0xFF, 0x80},
         9},
        {"writeBytes",
         [](JXWriter& w) {
             w.u(8, 1), w.writeBytes(2, Bytes{0xCA, 0xFE}.data());
         },
         {0x01, 0xCA, 0xFE},
         24},
        {"u_abs keeps the position", [](JXWriter& w) { w.u(16, 0), w.u_abs(4, 8, 0xAB); }, {0x0A, 0xB0}, 16},
        {"seek(10) then u(8,7)",
         [](JXWriter& w) { w.seek(10), w.u(8, 7); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07},
         88},
        {"seek back and overwrite",
         [](JXWriter& w) { w.u(16, 0xFFFF), w.seek(0), w.u(8, 0x12); },
         {0x12, 0xFF},
         8},
        {"length(16,16,0) at byte 10",
         [](JXWriter& w) { w.seek(10), w.length(16, 16, 0); },
         {0, 0, 0x00, 0x06},
         80},
        {"length corrected by adjustBits", [](JXWriter& w) { w.seek(10), w.length(0, 8, -16); }, {0x07}, 80},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t buffer[16] = {};
        JXWriter writer(buffer);
        c.write(writer);
        EXPECT_EQ(Bytes(buffer, buffer + c.expected.size()), c.expected);
        EXPECT_EQ(writer.bitPosition, c.position);
    }
}

TEST(JXWriter, SingleBitsTouchOnlyTheirBit) {
    uint8_t buffer[2] = {0xFF, 0x00};
    JXWriter writer(buffer);
    writer.seek(0);
    writer.bitPosition = 3;
    writer.writeBit(0);
    EXPECT_EQ(buffer[0], 0xEF);
    writer.bitPosition = 14;
    writer.writeBit(7); // any non-zero value sets
    EXPECT_EQ(buffer[1], 0x02);
    EXPECT_EQ(writer.bitPosition, 15);
}

TEST(JXWriter, ByteLengthAndPadding) {
    const std::pair<int, int> lengths[] = {{0, 0}, {1, 1}, {7, 1}, {8, 1}, {9, 2}, {16, 2}};
    uint8_t buffer[4] = {};
    JXWriter writer(buffer);
    for (auto [position, length] : lengths) {
        writer.bitPosition = position;
        EXPECT_EQ(writer.getByteLength(), length) << "at bit " << position;
    }

    writer.bitPosition = 5;
    EXPECT_EQ(writer.padToByteBoundary(1), 3);
    EXPECT_EQ(buffer[0], 0x07);
    EXPECT_EQ(writer.bitPosition, 8);
    EXPECT_EQ(writer.padToByteBoundary(1), 0);
    EXPECT_EQ(writer.bitPosition, 8);
}

TEST(JXWriter, RefusalsWriteNothingAndKeepThePosition) {
    struct Refusal {
        const char* name;
        int start;
        std::function<void(JXWriter&)> write;
        std::string text;
        bool bareText; // thrown as const char*, else JXException
    };
    const uint8_t source[2] = {0x11, 0x22};
    const Refusal refusals[] = {
        {"writeBytes off a byte boundary", 3, [&](JXWriter& w) { w.writeBytes(2, source); },
         "JXWriter::writeBytes - The Buffer is not Byte Aligned", false},
        {"length field end unaligned", 80, [](JXWriter& w) { w.length(16, 12, 0); },
         "JXWriter::length bad byte alignment at start", true},
        {"length at an unaligned position", 81, [](JXWriter& w) { w.length(16, 16, 0); },
         "JXWriter::length bad byte alignment at end", true},
        {"ue_v", 8, [](JXWriter& w) { w.ue_v(3); }, "Not Implemented", true},
        {"se_v", 8, [](JXWriter& w) { w.se_v(-3); }, "Not Implemented", true},
        {"crc off a byte boundary", 20, [](JXWriter& w) { w.crc(0); },
         "JXWriter::crc - The Buffer is not Byte Aligned", false},
        {"crc from behind the position", 16, [](JXWriter& w) { w.crc(3); },
         "JXWriter::crc - start byte outside the written bytes", false},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        uint8_t buffer[16];
        std::memset(buffer, 0x5A, sizeof(buffer));
        JXWriter writer(buffer);
        writer.bitPosition = r.start;
        std::string thrown;
        bool bare = false;
        try {
            r.write(writer);
        } catch (const char* text) {
            thrown = text, bare = true;
        } catch (const JXException& e) {
            thrown = e.what();
        }
        EXPECT_EQ(thrown, r.text);
        EXPECT_EQ(bare, r.bareText);
        EXPECT_EQ(writer.bitPosition, r.start);
        for (uint8_t b : buffer)
            ASSERT_EQ(b, 0x5A);
    }
}

TEST(JXWriter, CrcAppendsTheRegisterBigEndian) {
    uint8_t buffer[32] = {};
    JXWriter writer(buffer);
    writer.u(16, 0xFFFF); // not covered
    writer.writeBytes(9, reinterpret_cast<const uint8_t*>("123456789"));
    writer.crc(2);
    EXPECT_EQ(Bytes(buffer + 11, buffer + 15), (Bytes{0x03, 0x76, 0xE6, 0xE7}));
    EXPECT_EQ(writer.bitPosition, 15 * 8);
}

TEST(JXBufferedWriter, GrowsInStepsKeepingTenBytesFree) {
    JXBufferedWriter writer(16);
    EXPECT_EQ(writer.allocatedSize, 16u);
    EXPECT_EQ(writer.growStep, 16u);
    for (int i = 0; i < 6; ++i)
        writer.u(8, 0xA0 + i);
    writer.writeBit(1); // checked with 6 bytes touched: 7 now
    EXPECT_EQ(writer.allocatedSize, 16u);
    writer.writeBit(1); // the check finds 7 bytes touched
    EXPECT_EQ(writer.allocatedSize, 32u);
    EXPECT_EQ(Bytes(writer.bytes, writer.bytes + 7), (Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xC0}));

    // One block of any length fits; what was written before survives the growth.
    writer.padToByteBoundary(0);
    const Bytes block(1000, 0x77);
    writer.writeBytes(static_cast<int>(block.size()), block.data());
    EXPECT_EQ(writer.getByteLength(), 1007);
    EXPECT_GE(writer.allocatedSize, 1017u);
    EXPECT_EQ(writer.allocatedSize % 16, 0u);
    EXPECT_EQ(writer.bytes[0], 0xA0);
    EXPECT_EQ(writer.bytes[1006], 0x77);

    // Bits written through the base class's helpers reach the growth check too.
    writer.seek(static_cast<int>(writer.allocatedSize) + 40);
    writer.u(16, 0xBEEF);
    writer.crc(0);
    EXPECT_GE(writer.allocatedSize, static_cast<uint32_t>(writer.getByteLength()) + 10);
}

TEST(JXBufferedWriter, RejectsSizeZeroAndUnalignedBlocks) {
    EXPECT_THROW(JXBufferedWriter(0), JXException);
    JXBufferedWriter writer(4);
    writer.writeBit(1);
    const uint8_t two[2] = {1, 2};
    EXPECT_THROW(writer.writeBytes(2, two), JXException);
    EXPECT_EQ(writer.bitPosition, 1);
    writer.bitPosition = -8;
    EXPECT_THROW(writer.u(8, 1), JXException);
}

} // namespace
