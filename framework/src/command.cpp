#include "command.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace {

// Indexed by the 4-bit operation code; set codes 12 to 15 have no operation.
constexpr const char* kSetText[12] = {"", "=", "<->", "+=", "-=", "*=", "/=", "%=", "?=", "&=", "|=", "^="};
constexpr const char* kCompareText[16] = {"", "&", "==", "!=", ">=", ">", "<=", "<",
                                          "", "&", "==", "!=", ">=", ">", "<=", "<"};
// Indexed by the 4-bit menu id; ids 8 to 15 name no menu.
constexpr const char* kMenuText[8] = {"??", "??", "??", "Root", "SubPicture", "Audio", "Angle", "Chapter"};
constexpr const char* kUnknownText = "??";

// Codes come from discs as well as from our own tables, so a code past a table has a text too.
template <size_t N> const char* pick(const char* const (&table)[N], unsigned index) {
    return index < N ? table[index] : kUnknownText;
}

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof(text), pattern, args);
    va_end(args);
    return text;
}

// The command's bytes, B[0] first, and the fields the texts are made of.
struct Bytes {
    explicit Bytes(uint64_t instruction) {
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned>(instruction >> (56 - 8 * i)) & 0xFF;
    }
    unsigned operator[](int i) const { return b[i]; }
    unsigned word(int i) const { return b[i] << 8 | b[i + 1]; }
    unsigned group() const { return b[0] >> 4; }
    unsigned low(int i) const { return b[i] & 0xF; }
    unsigned high(int i) const { return b[i] >> 4; }
    // The compare code of B1; 0 means the command is unconditional.
    unsigned compare() const { return b[1] >> 4; }
    const char* compareText() const { return kCompareText[compare()]; }

    unsigned b[8];
};

std::string hexText(const Bytes& c) {
    return format("%02X %02X %02X %02X %02X %02X %02X %02X", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
}

// The register comparison that ends a conditional jump, " if REG(b6) cmp REG(b7)"; empty when
// the command is unconditional.
std::string registerCondition(const Bytes& c) {
    if (c.compare() == 0) return "";
    return format(" if REG(%u) %s REG(%u)", c[6], c.compareText(), c[7]);
}

std::string setText(const Bytes& c) {
    bool direct = c.group() == 7;
    std::string base = format(direct ? "SET %s Register(%u) %s %u" : "SET %s Register(%u) %s Register(%u)",
                              direct ? "DIRECT" : "INDIRECT", c[3], pick(kSetText, c.low(0)), c.word(4));
    if (c[1] == 0 && c[2] == 0) return base;
    if (c[1] < 0x10 || c.low(1) != 0)
        return format("%s LINK(K=%u HH=%u, LL=%u)", base.c_str(), c[1], c[6], c[7]);
    return format(c[1] >= 0x80 ? "%s (if Register(%u) %s %u)" : "%s (if Register(%u) %s Register(%u))",
                  base.c_str(), c[2], c.compareText(), c.word(6));
}

std::string jumpToSystemSpace(const Bytes& c) {
    switch (c.high(5)) {
    case 8:
        return format("JUMP to Menu Type %s of TitleSet %u setting SPRM 5 (title number) to %u",
                      pick(kMenuText, c.low(5)), c[4], c[3]) +
               registerCondition(c);
    case 0:
        return "JUMP to First Play PGC" + registerCondition(c);
    default:
        return format("CALL V=0x%X", c.high(5));
    }
}

std::string callSystemSpace(const Bytes& c) {
    switch (c.high(5)) {
    case 12:
        return format("CALLSS VMGM PGC %u Resume(%u)", c.word(2), c[4]) + registerCondition(c);
    case 8:
        // The conditional form has always been spelt with a lower-case "menu".
        return format(c.compare() == 0 ? "CALL Menu Type %s Resume(%u)" : "CALL menu Type %s Resume(%u)",
                      pick(kMenuText, c.low(5)), c[4]) +
               registerCondition(c);
    case 0:
        return format("CALL First Play PGC Resume(%u)", c[4]) + registerCondition(c);
    default:
        return format("CALL V=0x%X", c.high(5));
    }
}

std::string gotoText(const Bytes& c) {
    if (c.compare() == 0) return format("GOTO Line %u", c[7]);
    if (c[1] >= 0x80) return format("GOTO Line %u if REG(%u) %s %u", c[7], c[3], c.compareText(), c.word(4));
    return format("GOTO Line %u if REG(%u) %s REG(%u)", c[7], c[3], c.compareText(), c[5]);
}

// The text before the bytes; the hex form again for commands without one.
std::string commandText(const Bytes& c) {
    if (c.group() == 6 || c.group() == 7) return setText(c);
    if (c.group() == 0 && c.low(1) == 1) return gotoText(c);
    if (c.group() != 3) return hexText(c);
    switch (c.low(1)) {
    case 1:
        return "EXIT" + registerCondition(c);
    case 2:
        return format("JUMPTT to Entry PGC of Title %u", c[5]) + registerCondition(c);
    case 3:
        return format("JUMP to Title %u", c[5]) + registerCondition(c);
    case 6:
        return jumpToSystemSpace(c);
    case 8:
        return callSystemSpace(c);
    default:
        return hexText(c);
    }
}

} // namespace

std::string Command::toString() const {
    Bytes c(instruction);
    return commandText(c) + " (" + hexText(c) + ")";
}
