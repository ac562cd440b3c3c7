#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dataparser.h"
#include "datawriter.h"
#include "jx.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bits of a text of '0' and '1', most significant first; the last byte is filled with fill.
Bytes bitsToBytes(const std::string& bits, int fill = 0) {
    Bytes bytes((bits.size() + 7) / 8, fill ? 0xFF : 0x00);
    for (size_t i = 0; i < bits.size(); ++i) {
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (i % 8));
        bytes[i / 8] = bits[i] == '1' ? bytes[i / 8] | mask : bytes[i / 8] & ~mask;
    }
    return bytes;
}

JXParser over(const Bytes& data) {
    return JXParser(data.data(), static_cast<int>(data.size()), nullptr);
}

TEST(JXParser, ReadsFieldsMostSignificantBitFirst) {
    struct Case {
        const char* name;
        Bytes data;
        std::function<std::vector<uint64_t>(JXParser&)> read;
        std::vector<uint64_t> expected;
        int position;
    };
    const Case cases[] = {
        {"across a byte boundary",
         {0xA5, 0x0F},
         [](JXParser& p) {
             return std::vector<uint64_t>{p.u(4), p.u(8), p.u(4)};
         },
         {10, 0x50, 15},
         16},
        {"u(16) aligned",
         {0x12, 0x34},
         [](JXParser& p) { return std::vector<uint64_t>{p.u(16)}; },
         {0x1234},
         16},
        {"u(32) unaligned",
         {0x81, 0x23, 0x45, 0x67, 0x80},
         [](JXParser& p) {
             return std::vector<uint64_t>{p.u(1), p.u(32)};
         },
         {1, 0x02468ACF},
         33},
        {"u64(40)",
         {0x01, 0x02, 0x03, 0x04, 0x05},
         [](JXParser& p) { return std::vector<uint64_t>{p.u64(40)}; },
         {4328719365ull},
         40},
        {"u64(64)",
         {0xFF, 0, 0, 0, 0, 0, 0, 0x01},
         [](JXParser& p) { return std::vector<uint64_t>{p.u64(64)}; },
         {0xFF00000000000001ull},
         64},
        {"n <= 0 reads nothing",
         {0xFF},
         [](JXParser& p) {
             return std::vector<uint64_t>{p.u(0), p.u(-2), p.u64(0)};
         },
         {0, 0, 0},
         0},
        {"s does not extend the sign",
         {0xF0},
         [](JXParser& p) { return std::vector<uint64_t>{p.s(4)}; },
         {15},
         4},
        {"readByte off a byte boundary",
         {0x0A, 0xBC},
         [](JXParser& p) {
             return std::vector<uint64_t>{p.u(4), p.readByte(), p.u(4)};
         },
         {0, 0xAB, 0xC},
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JXParser parser = over(c.data);
        EXPECT_EQ(c.read(parser), c.expected);
        EXPECT_EQ(parser.bitPosition, c.position);
        EXPECT_EQ(parser.bytePosition, c.position / 8);
        EXPECT_EQ(parser.bitInByte, c.position % 8);
    }
}

TEST(JXParser, StringsAndMovesByThePositionFields) {
    const Bytes data = {'D', 'V', 'D', 'V', 'I', 'D', 'E', 'O', 0x00, 0x2A};
    JXParser parser = over(data);
    uint8_t name[8];
    parser.string(8, name);
    EXPECT_EQ(std::string(name, name + 8), "DVDVIDEO");
    // The engine jumps by writing the three fields together.
    parser.bitPosition = 76, parser.bytePosition = 9, parser.bitInByte = 4;
    EXPECT_EQ(parser.u(4), 0xAu);
    parser.setBitPosition(8);
    EXPECT_EQ(parser.readByte(), 'V');
    EXPECT_EQ(parser.bitsLeft(), 64);
}

TEST(JXParser, ExpGolombCodes) {
    struct Case {
        std::string bits;
        uint32_t ue;
        int32_t se;
    };
    const Case cases[] = {
        {"1", 0, 0},
        {"010", 1, 1},
        {"011", 2, -1},
        {"00100", 3, 2},
        {"00111", 6, -3},
        {"0001000", 7, 4},
        // The longest code that fits: 31 zeros, the 1, 31 ones.
        {std::string(31, '0') + "1" + std::string(31, '1'), 0xFFFFFFFEu, -2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const Bytes data = bitsToBytes(c.bits);
        JXParser parser = over(data);
        EXPECT_EQ(parser.ue_v(), c.ue);
        EXPECT_EQ(parser.bitPosition, static_cast<int>(c.bits.size()));
        JXParser signedParser = over(data);
        EXPECT_EQ(signedParser.se_v(), c.se);
    }

    const Bytes zeroBit = {0x00}, oneBit = {0x80}, code3 = {0x20};
    JXParser p0 = over(zeroBit), p1 = over(oneBit), p3 = over(code3);
    EXPECT_EQ(p0.te_v(1), 1u);
    EXPECT_EQ(p0.bitPosition, 1);
    EXPECT_EQ(p1.te_v(1), 0u);
    EXPECT_EQ(p3.te_v(4), 3u);
}

TEST(JXParser, ReadsPastTheDataThrowAndKeepThePosition) {
    struct Case {
        const char* name;
        Bytes data;
        int start;
        std::function<void(JXParser&)> read;
    };
    uint8_t destination[4] = {0x11, 0x11, 0x11, 0x11};
    const Case cases[] = {
        {"u past the end", {0xFF}, 0, [](JXParser& p) { p.u(9); }},
        {"u at the end", {0xFF}, 8, [](JXParser& p) { p.u(1); }},
        {"u64 past the end", {0xFF, 0xFF}, 4, [](JXParser& p) { p.u64(13); }},
        {"readByte unaligned at the end", {0xFF, 0xFF}, 9, [](JXParser& p) { p.readByte(); }},
        {"readByte on empty data", {}, 0, [](JXParser& p) { p.readByte(); }},
        {"string longer than the rest", {'a', 'b', 'c'}, 8, [&](JXParser& p) { p.string(3, destination); }},
        {"ue_v without a 1 bit", {0x00, 0x00}, 0, [](JXParser& p) { p.ue_v(); }},
        {"ue_v without its suffix", {0x00, 0x00, 0x00, 0x01}, 0, [](JXParser& p) { p.ue_v(); }},
        {"ue_v over 32 bits", {0x00, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0}, 0, [](JXParser& p) { p.ue_v(); }},
        {"se_v without a 1 bit", {0x00}, 4, [](JXParser& p) { p.se_v(); }},
        {"te_v at the end", {0x00}, 8, [](JXParser& p) { p.te_v(1); }},
        {"u of more than 32 bits", Bytes(8, 0), 0, [](JXParser& p) { p.u(33); }},
        {"u64 of more than 64 bits", Bytes(9, 0), 0, [](JXParser& p) { p.u64(65); }},
        {"position moved past the end", {0xFF}, 16, [](JXParser& p) { p.u(1); }},
        {"negative position", {0xFF}, -8, [](JXParser& p) { p.u(1); }},
        {"position fields out of step", {0xFF, 0xFF}, 0, [](JXParser& p) { p.bytePosition = 1, p.u(1); }},
        {"CRC region behind the position",
         {0xFF, 0xFF},
         8,
         [](JXParser& p) { p.crcStart = 2, p.checkCRC(); }},
        {"arithmetic decoding", {0xFF}, 0, [](JXParser& p) { p.ae_v(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JXParser parser = over(c.data);
        parser.setBitPosition(c.start);
        const int bytePosition = parser.bytePosition;
        EXPECT_THROW(c.read(parser), JXException);
        EXPECT_EQ(parser.bitPosition, c.start);
        if (parser.bytePosition != bytePosition) continue; // the case itself broke the fields
        EXPECT_EQ(parser.bitInByte, c.start % 8);
    }
    EXPECT_EQ(destination[0], 0x11);
}

TEST(JXParser, ErrorTextsNameTheRead) {
    const Bytes data = {0xFF};
    JXParser parser = over(data);
    try {
        parser.u(9);
        FAIL();
    } catch (const JXException& e) {
        EXPECT_STREQ(e.what(), "JXParser::u - 9 bits at bit 0 pass the end of the 1-byte data");
    }
    try {
        parser.ae_v();
        FAIL();
    } catch (const JXException& e) {
        EXPECT_STREQ(e.what(), "Entropy Encoding Not Implemented");
    }
    EXPECT_THROW(JXParser(nullptr, 4, nullptr), JXException);
    JXParser empty(nullptr, 0, nullptr);
    EXPECT_EQ(empty.bitsLeft(), 0);
}

TEST(JXParser, CheckCRCOverTheBytesRead) {
    uint8_t buffer[16] = {};
    JXWriter writer(buffer);
    writer.u(8, 0x47);
    writer.writeBytes(9, reinterpret_cast<const uint8_t*>("123456789"));
    writer.crc(1);
    const int length = writer.getByteLength();

    JXParser parser(buffer, length, nullptr);
    parser.readByte();
    parser.crcStart = 1;
    uint8_t section[13];
    parser.string(13, section);
    EXPECT_TRUE(parser.checkCRC());
    buffer[5] ^= 0x10;
    EXPECT_FALSE(parser.checkCRC());
    parser.setBitPosition(8);
    EXPECT_FALSE(parser.checkCRC()); // an empty region carries no CRC
}

TEST(JXParser, MoreRbspData) {
    struct Case {
        Bytes data;
        int position;
        bool more;
    };
    const Case cases[] = {
        {{0x80}, 0, false},             // standing on the stop bit
        {{0xC0}, 0, true},              // a 1 bit before the stop bit
        {{0xA0, 0x00, 0x00}, 2, false}, // trailing zero bytes are not data
        {{0xA0, 0x00, 0x00}, 0, true},
        {{0xA0, 0x00, 0x00}, 1, true},
        {{0x12, 0x80}, 4, true}, // not yet on the last non-zero byte
        {{0x12, 0x80}, 8, false},
        {{0x00}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte 0 = " << int(c.data[0]) << ", bit " << c.position);
        JXParser parser = over(c.data);
        parser.setBitPosition(c.position);
        EXPECT_EQ(parser.more_rbsp_data(), c.more);
        EXPECT_EQ(parser.bitPosition, c.position);
    }
}

} // namespace
