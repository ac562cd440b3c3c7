#include "datawriter.h"

#include <algorithm>
#include <cstring>

#include "jx.h"
#include "jxcrc.h"

namespace {

bool aligned(int32_t bitPosition) {
    return bitPosition % 8 == 0;
}

} // namespace

void JXWriter::writeBytes(int count, const uint8_t* source) {
    if (!aligned(bitPosition)) throw JXException(kNotByteAligned);
    if (count <= 0) return;
    std::memcpy(bytes + bitPosition / 8, source, static_cast<size_t>(count));
    bitPosition += 8 * count;
}

void JXWriter::writeBit(uint8_t bit) {
    uint8_t& target = bytes[bitPosition / 8];
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (bitPosition % 8));
    target = bit ? static_cast<uint8_t>(target | mask) : static_cast<uint8_t>(target & ~mask);
    ++bitPosition;
}

void JXWriter::writeByte(uint8_t value) {
    if (!aligned(bitPosition)) {
        u(8, value);
        return;
    }
    bytes[bitPosition / 8] = value;
    bitPosition += 8;
}

void JXWriter::u(int n, unsigned value) {
    if (n > 32) {
        u64(n, value);
        return;
    }
    if (n == 8 && aligned(bitPosition)) {
        writeByte(static_cast<uint8_t>(value));
        return;
    }
    for (int i = n - 1; i >= 0; --i)
        writeBit(static_cast<uint8_t>((value >> i) & 1u));
}

void JXWriter::u64(int n, uint64_t value) {
    if (n == 8 && aligned(bitPosition)) {
        writeByte(static_cast<uint8_t>(value));
        return;
    }
    for (int i = n - 1; i >= 0; --i)
        writeBit(i < 64 ? static_cast<uint8_t>((value >> i) & 1u) : 0);
}

void JXWriter::s(int n, int value) {
    u(n, static_cast<unsigned>(value));
}

void JXWriter::u_abs(int bitPos, int n, unsigned value) {
    const int32_t saved = bitPosition;
    bitPosition = bitPos;
    try {
        u(n, value);
    } catch (...) {
        bitPosition = saved;
        throw;
    }
    bitPosition = saved;
}

void JXWriter::length(int fieldBitPos, int fieldBits, int adjustBits) {
    if (!aligned(fieldBitPos + fieldBits)) throw kLengthAlignStart;
    if (!aligned(bitPosition)) throw kLengthAlignEnd;
    const int32_t value = (adjustBits + bitPosition - fieldBitPos - fieldBits) / 8;
    u_abs(fieldBitPos, fieldBits, static_cast<unsigned>(value));
}

int JXWriter::padToByteBoundary(uint8_t bit) {
    int written = 0;
    for (; !aligned(bitPosition); ++written)
        writeBit(bit);
    return written;
}

int JXWriter::getByteLength() const {
    return bitPosition / 8 + (aligned(bitPosition) ? 0 : 1);
}

void JXWriter::seek(int byteOffset) {
    bitPosition = byteOffset * 8;
}

void JXWriter::crc(int startByte) {
    if (!aligned(bitPosition)) throw JXException(kCrcNotByteAligned);
    const int end = bitPosition / 8;
    if (startByte < 0 || startByte > end) throw JXException(kCrcBadStart);
    JXCRCFast calculator;
    calculator.source = bytes + startByte;
    calculator.sourceLength = end - startByte;
    calculator.calculate();
    const uint32_t value = JXCRC::reverse_bits(JXCRC::arrayToValue(calculator.result));
    uint8_t four[4];
    JXCRC::valueToArray(value, four);
    // Byte by byte through writeByte, so a growing subclass makes room first.
    for (uint8_t b : four)
        writeByte(b);
}

void JXWriter::ue_v(unsigned) {
    throw kNotImplemented;
}

void JXWriter::se_v(int) {
    throw kNotImplemented;
}

JXBufferedWriter::JXBufferedWriter(unsigned initialSize)
    : JXWriter(nullptr), allocatedSize(initialSize), growStep(initialSize) {
    if (initialSize == 0) throw JXException(kZeroSize);
    storage = std::make_unique<uint8_t[]>(initialSize);
    bytes = storage.get();
}

void JXBufferedWriter::checkSize() {
    if (bitPosition < 0) throw JXException(kNegativePosition);
    const uint64_t needed = static_cast<uint64_t>(getByteLength()) + kHeadroom;
    if (needed <= allocatedSize) return;
    // The size that repeated growth by growStep would reach, allocated in one go.
    const uint64_t steps = (needed - allocatedSize + growStep - 1) / growStep;
    const uint64_t newSize = allocatedSize + steps * growStep;
    auto grown = std::make_unique<uint8_t[]>(newSize);
    std::copy(bytes, bytes + allocatedSize, grown.get());
    storage = std::move(grown);
    bytes = storage.get();
    allocatedSize = static_cast<uint32_t>(newSize);
}

void JXBufferedWriter::writeBit(uint8_t bit) {
    checkSize();
    JXWriter::writeBit(bit);
}

void JXBufferedWriter::writeByte(uint8_t value) {
    checkSize();
    JXWriter::writeByte(value);
}

void JXBufferedWriter::writeBytes(int count, const uint8_t* source) {
    if (!aligned(bitPosition)) throw JXException(kNotByteAligned);
    if (count <= 0) return;
    const int32_t start = bitPosition;
    bitPosition += 8 * count;
    try {
        checkSize();
    } catch (...) {
        bitPosition = start;
        throw;
    }
    std::memcpy(bytes + start / 8, source, static_cast<size_t>(count));
}
