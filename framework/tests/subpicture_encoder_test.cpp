#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datawriter.h"
#include "jx.h"
#include "subpicture_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The first bits of buffer as a string of '0' and '1'.
std::string bitString(const uint8_t* buffer, int bits) {
    std::string text;
    for (int i = 0; i < bits; ++i)
        text += (buffer[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return text;
}

TEST(SubPictureEncoder, RunCodesWidenWithTheRunLength) {
    struct Case {
        int value;
        int run;
        const char* bits;
    };
    const Case cases[] = {
        {3, 1, "0111"},
        {1, 3, "1101"},
        {1, 4, "00010001"},
        {2, 15, "00111110"},
        {0, 16, "000001000000"},
        {3, 63, "000011111111"},
        {3, 64, "0000000100000011"},
        {1, 255, "0000001111111101"},
        // 255 (16 bits), then 45 (12 bits)
        {2, 300,
         "0000001111111110"
         "000010110110"},
        {0, 510,
         "0000001111111100"
         "0000001111111100"},
        {1, 511,
         "0000001111111101"
         "0000001111111101"
         "0101"},
    };
    for (const Case& c : cases) {
        uint8_t buffer[16] = {};
        JXWriter writer(buffer);
        const int bits = SubPictureEncoder::writeValue(writer, c.value, c.run);
        SCOPED_TRACE("run " + std::to_string(c.run));
        EXPECT_EQ(bits, static_cast<int>(std::strlen(c.bits)));
        EXPECT_EQ(writer.bitPosition, bits);
        EXPECT_EQ(bitString(buffer, bits), c.bits);
    }
}

// The top field of a one-line picture: the bytes between the 4-byte header and the control
// sequence.
Bytes codedLine(const Bytes& line) {
    uint8_t unit[10240] = {};
    const uint32_t length = SubPictureEncoder::encode(unit, sizeof unit, 0, 0, static_cast<int>(line.size()),
                                                      1, line.data(), SubPictureEncoder::kPaletteWord, 0);
    return Bytes(unit + 4, unit + length - SubPictureEncoder::kControlSize);
}

TEST(SubPictureEncoder, LinesEndWithTheFillCodeAndAByteBoundary) {
    struct Case {
        const char* name;
        Bytes line;
        Bytes coded;
    };
    Bytes busyMiddle(300, 1);
    busyMiddle.insert(busyMiddle.end(), 5, 0);
    const Case cases[] = {
        {"an all-equal line is one 16-bit code", Bytes(720, 2), {0x00, 0x02}},
        {"a single pixel", Bytes{3}, {0x00, 0x03}},
        // n=4 v=1 (8 bits), then the fill code for 0: 24 bits, already aligned
        {"1,1,1,1,0", {1, 1, 1, 1, 0}, {0x11, 0x00, 0x00}},
        // n=1 v=3 (4 bits), the fill code (16 bits), 4 alignment bits
        {"3,2", {3, 2}, {0x70, 0x00, 0x20}},
        // 255 (16 bits), 45 (12 bits), the fill code for 0 (16 bits), 4 alignment bits
        {"a run of 300 mid-line", busyMiddle, {0x03, 0xFD, 0x0B, 0x50, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codedLine(c.line), c.coded);
    }
}

TEST(SubPictureEncoder, UnitHoldsBothFieldsAndOneControlSequence) {
    // Lines 0 and 2 go to the top field, line 1 to the bottom field.
    const Bytes pixels = {1, 1, 2, 2, 3, 3};
    double alphas[16] = {};
    alphas[0] = 0.0;
    alphas[3] = 1.0;
    alphas[6] = 0.5;
    alphas[9] = 0.99;
    uint8_t unit[64] = {};
    const uint32_t length =
        SubPictureEncoder::encode(unit, sizeof unit, 100, 200, 2, 3, pixels.data(),
                                  SubPictureEncoder::kPaletteWord, SubPictureEncoder::contrastWord(alphas));
    const Bytes expected = {
        0x00, 0x22,                               // unit length 34
        0x00, 0x0A,                               // control sequence at 4 + 4 + 2
        0x00, 0x01, 0x00, 0x03,                   // top: line 0 (1,1), line 2 (3,3)
        0x00, 0x02,                               // bottom: line 1 (2,2)
        0x00, 0x00, 0x00, 0x0A,                   // delay 0, the last sequence points at itself
        0x00,                                     // forced start
        0x03, 0x96, 0x30,                         // palette indices 9, 6, 3, 0
        0x04, 0xE7, 0xF0,                         // contrasts: 0.99, 0.5, 1.0, 0.0 times 15
        0x05, 0x06, 0x40, 0x65, 0x0C, 0x80, 0xCA, // x 100..101, y 200..202
        0x06, 0x00, 0x04, 0x00, 0x08,             // field offsets 4 and 8
        0xFF,
    };
    ASSERT_EQ(length, expected.size());
    EXPECT_EQ(Bytes(unit, unit + length), expected);
}

TEST(SubPictureEncoder, SolidPictureIsOneFillCodeOfValueThreePerLine) {
    uint8_t unit[256] = {};
    const uint32_t length = SubPictureEncoder::encode(unit, sizeof unit, 0, 0, 720, 6, nullptr, 0, 0);
    ASSERT_EQ(length, 4u + 12 + 24);
    for (int line = 0; line < 6; ++line) {
        EXPECT_EQ(unit[4 + 2 * line], 0x00);
        EXPECT_EQ(unit[5 + 2 * line], 0x03);
    }
    EXPECT_EQ(unit[4 + 12 + 5], 0x03); // palette and contrasts all 0
    EXPECT_EQ(unit[4 + 12 + 6], 0x00);
    EXPECT_EQ(unit[4 + 12 + 9], 0x00);
}

TEST(SubPictureEncoder, PackCountFollowsTheCopysPayloads) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {1, 1}, {2016, 1}, {2017, 2}, {4040, 2}, {4041, 3}, {6064, 3}, {6065, 4}, {10240, 6},
    };
    for (auto [length, packs] : cases)
        EXPECT_EQ(SubPictureEncoder::packCount(length), packs) << length << " bytes";
}

TEST(SubPictureEncoder, BusyPictureIsRefusedWithoutWritingPastTheUnit) {
    // Alternating values: every pixel its own 4-bit code, far beyond 10240 bytes.
    const int width = 720, height = 480;
    Bytes pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(1 + (i + i / width) % 3);
    constexpr uint32_t kCapacity = 10240;
    Bytes unit(kCapacity + 64, 0xAA);
    std::string message;
    try {
        SubPictureEncoder::encode(unit.data(), kCapacity, 0, 0, width, height, pixels.data(),
                                  SubPictureEncoder::kPaletteWord, 0);
    } catch (const JXException& e) {
        message = e.message;
    }
    EXPECT_EQ(message, "Highlight too detailed: its sub-picture unit does not fit in 10240 bytes");
    for (size_t i = kCapacity; i < unit.size(); ++i)
        ASSERT_EQ(unit[i], 0xAA) << "byte " << i << " written past the unit";

    // Room for the fields but not for the control sequence is refused too.
    uint8_t small[4 + 2 + 23] = {};
    EXPECT_THROW(SubPictureEncoder::encode(small, sizeof small, 0, 0, 8, 1, nullptr, 0, 0), JXException);
}

TEST(SubPictureEncoder, AreaOutsideTheTwelveBitRangeIsRefused) {
    struct Case {
        int x, y, width, height;
    };
    const Case cases[] = {{0, 0, 0, 10},   {0, 0, 10, 0},   {-1, 0, 10, 10},
                          {0, -5, 10, 10}, {4090, 0, 7, 1}, {0, 4095, 1, 2}};
    uint8_t unit[256] = {};
    for (const Case& c : cases) {
        EXPECT_THROW(SubPictureEncoder::encode(unit, sizeof unit, c.x, c.y, c.width, c.height, nullptr, 0, 0),
                     JXException)
            << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
    EXPECT_NO_THROW(SubPictureEncoder::encode(unit, sizeof unit, 4095, 4095, 1, 1, nullptr, 0, 0));
}

} // namespace
