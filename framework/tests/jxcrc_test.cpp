#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "jx.h"
#include "jxcrc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs calculateCRC over the text followed by four spare bytes; returns those four.
Bytes appendedCrc(JXCRC& crc, const Bytes& data) {
    Bytes region = data;
    region.resize(data.size() + 4, 0xEE);
    crc.calculateCRC(static_cast<int>(region.size()), region.data());
    EXPECT_TRUE(crc.checkCRC(static_cast<int>(region.size()), region.data()));
    return Bytes(region.end() - 4, region.end());
}

Bytes text(const char* s) {
    return Bytes(s, s + std::strlen(s));
}

TEST(JXCRC, KnownValuesFromBothForms) {
    struct Case {
        const char* name;
        Bytes data;
        Bytes crc;
    };
    const Case cases[] = {
        {"catalogued check value", text("123456789"), {0x03, 0x76, 0xE6, 0xE7}},
        {"no data", {}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"abc", text("abc"), {0x9B, 0x73, 0x44, 0x8C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JXCRCFast fast;
        JXCRCSlow slow;
        EXPECT_EQ(appendedCrc(fast, c.data), c.crc);
        EXPECT_EQ(appendedCrc(slow, c.data), c.crc);
    }
}

TEST(JXCRC, ResultHoldsTheBitReversedRegister) {
    const Bytes data = text("123456789");
    JXCRCFast fast;
    fast.source = data.data();
    fast.sourceLength = static_cast<int32_t>(data.size());
    fast.calculate();
    EXPECT_EQ(JXCRC::arrayToValue(fast.result), JXCRC::reverse_bits(0x0376E6E7));
}

TEST(JXCRC, CheckFailsOnAnyChangedBit) {
    Bytes region = text("123456789");
    region.resize(13);
    JXCRCFast crc;
    crc.calculateCRC(13, region.data());
    for (int bit = 0; bit < 13 * 8; ++bit) {
        region[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
        EXPECT_FALSE(crc.checkCRC(13, region.data())) << "bit " << bit;
        region[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
    EXPECT_TRUE(crc.checkCRC(13, region.data()));
}

TEST(JXCRC, FastAndSlowAgree) {
    std::mt19937 random(7);
    for (int length = 0; length < 200; length += 7) {
        Bytes data(static_cast<size_t>(length));
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(random());
        JXCRCFast fast;
        JXCRCSlow slow;
        EXPECT_EQ(appendedCrc(fast, data), appendedCrc(slow, data)) << "length " << length;
    }
}

TEST(JXCRC, RegionsTooShortAreRefused) {
    uint8_t three[3] = {1, 2, 3};
    JXCRCFast crc;
    EXPECT_THROW(crc.calculateCRC(3, three), JXException);
    EXPECT_EQ(three[2], 3);
    EXPECT_THROW(crc.checkCRC(-1, three), JXException);
}

TEST(JXCRC, BitAndByteHelpers) {
    EXPECT_EQ(JXCRC::reverse_bits(0xA5C3AAB6), 0x6D55C3A5u);
    EXPECT_EQ(JXCRC::reverse_bits(1), 0x80000000u);
    uint8_t four[4];
    JXCRC::valueToArray(0xFFEEDDCC, four);
    EXPECT_EQ(Bytes(four, four + 4), (Bytes{0xFF, 0xEE, 0xDD, 0xCC}));
    EXPECT_EQ(JXCRC::arrayToValue(four), 0xFFEEDDCCu);
    JXCRCFast crc;
    EXPECT_TRUE(crc.doReverse());

    const int adds[][3] = {{2, 0, 1}, {3, 5, 0}, {0, 0, 0}, {0, -1, 1}};
    for (const auto& a : adds)
        EXPECT_EQ(add(a[0], a[1]), a[2]) << a[0] << " + " << a[1];
}

// The self-test aborts the process on a failed check, so it runs in a child.
TEST(JXCRCDeathTest, SelfTestPasses) {
    EXPECT_EXIT(
        {
            JXCRC::test();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
