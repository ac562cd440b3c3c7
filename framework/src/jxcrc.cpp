#include "jxcrc.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "jx.h"

namespace {

constexpr const char* kShortRegion = "JXCRC::calculateCRC - the region is shorter than its CRC field";
constexpr const char* kNegativeLength = "JXCRC::checkCRC - negative length";

// Register after shifting the byte's 8 bits, most significant first, through a zero register.
// Built at compile time, so there is nothing to set up when two threads use it first together.
constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t r = byte << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ JXCRC::kPolynomial : r << 1;
        table[byte] = r;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

// A check of the self-test: must hold even in builds without assert().
void require(bool condition, const char* text) {
    if (condition) return;
    std::fprintf(stderr, "JXCRC::test: assertion failed: %s\n", text);
    std::fflush(stderr);
    std::abort();
}

// The 32 bits of four bytes, most significant first from byte 0 on.
std::array<int, 32> bitsOf(const uint8_t* four) {
    std::array<int, 32> bits{};
    for (int i = 0; i < 32; ++i)
        bits[i] = (four[i / 8] >> (7 - i % 8)) & 1;
    return bits;
}

} // namespace

void JXCRC::calculateCRC(int length, uint8_t* bytes) {
    if (length < 4) throw JXException(kShortRegion);
    source = bytes;
    sourceLength = length - 4;
    calculate();
    uint32_t value = arrayToValue(result);
    if (doReverse()) value = reverse_bits(value);
    valueToArray(value, bytes + length - 4);
}

bool JXCRC::checkCRC(int length, const uint8_t* bytes) {
    if (length < 0) throw JXException(kNegativeLength);
    source = bytes;
    sourceLength = length;
    calculate();
    return arrayToValue(result) == 0;
}

uint32_t JXCRC::arrayToValue(const uint8_t* four) {
    return (uint32_t{four[0]} << 24) | (uint32_t{four[1]} << 16) | (uint32_t{four[2]} << 8) | four[3];
}

void JXCRC::valueToArray(uint32_t value, uint8_t* four) {
    four[0] = static_cast<uint8_t>(value >> 24);
    four[1] = static_cast<uint8_t>(value >> 16);
    four[2] = static_cast<uint8_t>(value >> 8);
    four[3] = static_cast<uint8_t>(value);
}

uint32_t JXCRC::reverse_bits(uint32_t value) {
    uint32_t reversed = 0;
    for (int i = 0; i < 32; ++i)
        reversed |= ((value >> i) & 1u) << (31 - i);
    return reversed;
}

void JXCRC::test() {
    uint8_t array[4];
    const uint32_t value = 0xFFEEDDCC;
    valueToArray(value, array);
    require(array[0] == 0xFF, "array[0] == 0xFF");
    require(array[1] == 0xEE, "array[1] == 0xEE");
    require(array[2] == 0xDD, "array[2] == 0xDD");
    require(array[3] == 0xCC, "array[3] == 0xCC");
    require(value == arrayToValue(array), "value == arrayToValue(array)");

    // 0xA5C3AAB6 written out bit by bit, most significant first.
    static constexpr int bits2[32] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1,
                                      1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0};
    valueToArray(0xA5C3AAB6, array);
    std::array<int, 32> bits = bitsOf(array);
    for (int i = 0; i < 32; ++i)
        require(bits[i] == bits2[i], "bits[i] == bits2[i]");
    valueToArray(reverse_bits(0xA5C3AAB6), array);
    bits = bitsOf(array);
    for (int i = 0; i < 32; ++i)
        require(bits[31 - i] == bits2[i], "bits[31-i] == bits2[i]");
}

void JXCRCFast::calculate() {
    uint32_t r = kPreset;
    for (int32_t i = 0; i < sourceLength; ++i)
        r = (r << 8) ^ kTable[(r >> 24) ^ source[i]];
    valueToArray(reverse_bits(r), result);
}

void JXCRCSlow::calculate() {
    constexpr uint32_t kTaps = kPolynomial >> 1; // bit k set: cell k + 1 takes the feedback
    uint8_t cell[32];
    for (uint8_t& c : cell)
        c = 1;
    for (int32_t i = 0; i < sourceLength; ++i) {
        for (int b = 7; b >= 0; --b) {
            const uint8_t f = static_cast<uint8_t>(add((source[i] >> b) & 1, cell[31]));
            for (int k = 30; k >= 0; --k)
                cell[k + 1] = ((kTaps >> k) & 1u) ? add(cell[k], f) : cell[k];
            cell[0] = f;
        }
    }
    uint32_t word = 0;
    for (int k = 0; k < 32; ++k)
        word |= uint32_t{cell[k]} << (31 - k);
    valueToArray(word, result);
}

int add(int a, int b) {
    return (a != 0) != (b != 0) ? 1 : 0;
}
