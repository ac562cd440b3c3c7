#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "command.h"

namespace {

std::string hexOf(uint64_t c) {
    char text[32];
    std::snprintf(text, sizeof(text), "%02X %02X %02X %02X %02X %02X %02X %02X", unsigned(c >> 56) & 0xFF,
                  unsigned(c >> 48) & 0xFF, unsigned(c >> 40) & 0xFF, unsigned(c >> 32) & 0xFF,
                  unsigned(c >> 24) & 0xFF, unsigned(c >> 16) & 0xFF, unsigned(c >> 8) & 0xFF,
                  unsigned(c) & 0xFF);
    return text;
}

TEST(Command, Text) {
    struct Case {
        uint64_t command;
        const char* text;
    } cases[] = {
        {0x7101000F0002000D, "SET DIRECT Register(15) = 2 LINK(K=1 HH=0, LL=13)"},
        {0x7100000100050000, "SET DIRECT Register(1) = 5"},
        {0x6300000200030000, "SET INDIRECT Register(2) += Register(3)"},
        {0x61A0040200030100, "SET INDIRECT Register(2) = Register(3) (if Register(4) == 256)"},
        {0x7130040200030007, "SET DIRECT Register(2) = 3 (if Register(4) != Register(7))"},
        {0x7121000200030405, "SET DIRECT Register(2) = 3 LINK(K=33 HH=4, LL=5)"},
        {0x3001000000000000, "EXIT"},
        {0x3011000000000304, "EXIT if REG(3) & REG(4)"},
        {0x3091000000000304, "EXIT if REG(3) & REG(4)"}, // compare codes 8-15 repeat 0-7
        {0x3002000000010000, "JUMPTT to Entry PGC of Title 1"},
        {0x3072000000020809, "JUMPTT to Entry PGC of Title 2 if REG(8) < REG(9)"},
        {0x3003000000050000, "JUMP to Title 5"},
        {0x30B3000000050102, "JUMP to Title 5 if REG(1) != REG(2)"},
        {0x3006000102830000, "JUMP to Menu Type Root of TitleSet 2 setting SPRM 5 (title number) to 1"},
        {0x3026000102870304,
         "JUMP to Menu Type Chapter of TitleSet 2 setting SPRM 5 (title number) to 1 if REG(3) == REG(4)"},
        {0x3006000000000000, "JUMP to First Play PGC"},
        {0x3046000000000102, "JUMP to First Play PGC if REG(1) >= REG(2)"},
        {0x3006000000400000, "CALL V=0x4"},
        {0x30080005010C0000, "CALL First Play PGC Resume(1)"}, // B5 0x0C: upper nibble 0
        {0x30080005C1C00000, "CALLSS VMGM PGC 5 Resume(193)"},
        {0x30580005C1C00102, "CALLSS VMGM PGC 5 Resume(193) if REG(1) > REG(2)"},
        {0x3008000001850000, "CALL Menu Type Audio Resume(1)"},
        {0x3038000001870203, "CALL menu Type Chapter Resume(1) if REG(2) != REG(3)"},
        {0x3008000002000000, "CALL First Play PGC Resume(2)"},
        {0x3068000002000506, "CALL First Play PGC Resume(2) if REG(5) <= REG(6)"},
        {0x30080000029F0000, "CALL V=0x9"},
        {0x0001000000000007, "GOTO Line 7"},
        {0x00A1000301000007, "GOTO Line 7 if REG(3) == 256"},
        {0x0021000300050007, "GOTO Line 7 if REG(3) == REG(5)"},
        // Codes past the set and menu tables, as a damaged disc may hold them.
        {0x7C00000100050000, "SET DIRECT Register(1) ?? 5"},
        {0x6F00000100050000, "SET INDIRECT Register(1) ?? Register(5)"},
        {0x30060001028F0000, "JUMP to Menu Type ?? of TitleSet 2 setting SPRM 5 (title number) to 1"},
        {0x3008000001880000, "CALL Menu Type ?? Resume(1)"},
        // No text: the bytes twice.
        {0x2000000000000001, "20 00 00 00 00 00 00 01"},
        {0x3004000000000000, "30 04 00 00 00 00 00 00"},
        {0x0002000000000000, "00 02 00 00 00 00 00 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Command(c.command).toString(), std::string(c.text) + " (" + hexOf(c.command) + ")")
            << std::hex << c.command;
}

TEST(Command, EveryOpcodeEndsWithItsBytes) {
    // Every first and second byte, with a spread of the others (menu and set codes among them):
    // no code may read past a text table.
    for (uint64_t b0 = 0; b0 < 256; ++b0) {
        for (uint64_t b1 = 0; b1 < 256; ++b1) {
            uint64_t command = b0 << 56 | b1 << 48 | (0x0000F1E2D3C4B5A6ull ^ (b0 * b1 << 16));
            std::string text = Command(command).toString();
            std::string tail = " (" + hexOf(command) + ")";
            ASSERT_GT(text.size(), tail.size());
            ASSERT_EQ(text.substr(text.size() - tail.size()), tail) << text;
        }
    }
}

} // namespace
