#include "dataparser.h"

#include <cstdarg>
#include <cstdio>

#include "jx.h"
#include "jxcrc.h"

namespace {

constexpr const char* kEntropyNotImplemented = "Entropy Encoding Not Implemented";
constexpr int kMaxLeadingZeros = 31; // a longer Exp-Golomb code does not fit 32 bits

[[noreturn]] __attribute__((format(printf, 1, 2))) void fail(const char* format, ...) {
    char text[JXException::kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    throw JXException(text);
}

} // namespace

JXParser::JXParser(const uint8_t* buffer, int byteLength_, JXLogger* logger)
    : JXLogging(logger), bytes(buffer), byteLength(byteLength_) {
    if (buffer == nullptr && byteLength_ > 0) fail("JXParser - no data for %d bytes", byteLength_);
}

void JXParser::setBitPosition(int32_t bit) {
    bitPosition = bit;
    bytePosition = bit / 8;
    bitInByte = bit % 8;
}

int64_t JXParser::bitsLeft() const {
    return int64_t{byteLength} * 8 - bitPosition;
}

void JXParser::require(int64_t n, const char* operation) const {
    if (bitPosition < 0 || bytePosition != bitPosition / 8 || bitInByte != bitPosition % 8)
        fail("JXParser::%s - position fields disagree (bit %d, byte %d, bit in byte %d)", operation,
             bitPosition, bytePosition, bitInByte);
    if (n > bitsLeft())
        fail("JXParser::%s - %lld bits at bit %d pass the end of the %d-byte data", operation,
             static_cast<long long>(n), bitPosition, byteLength);
}

void JXParser::advance(int32_t bits) {
    setBitPosition(bitPosition + bits);
}

uint8_t JXParser::readByte() {
    require(8, "readByte");
    uint8_t value;
    if (bitInByte == 0) {
        value = bytes[bytePosition];
    } else {
        // Straddles two bytes: the low bits of this one, the high bits of the next.
        value = static_cast<uint8_t>((bytes[bytePosition] << bitInByte) |
                                     (bytes[bytePosition + 1] >> (8 - bitInByte)));
    }
    advance(8);
    return value;
}

uint32_t JXParser::u(int n) {
    return static_cast<uint32_t>(readBits(n, 32, "u"));
}

uint64_t JXParser::u64(int n) {
    return readBits(n, 64, "u64");
}

uint64_t JXParser::readBits(int n, int maxBits, const char* operation) {
    if (n <= 0) return 0;
    if (n > maxBits) fail("JXParser::%s - %d bits asked, at most %d", operation, n, maxBits);
    require(n, operation);
    // A byte's worth at a time: the rest of the current byte, whole bytes, then the head of
    // the last one, most significant bit first.
    uint64_t value = 0;
    int32_t pos = bitPosition;
    int left = n;
    while (left > 0) {
        const int offset = pos & 7;
        const int avail = 8 - offset;
        const int take = left < avail ? left : avail;
        const unsigned bits =
            (static_cast<unsigned>(bytes[pos >> 3]) >> (avail - take)) & ((1u << take) - 1u);
        value = (value << take) | bits;
        pos += take;
        left -= take;
    }
    setBitPosition(pos);
    return value;
}

uint32_t JXParser::s(int n) {
    return u(n);
}

void JXParser::string(int n, uint8_t* destination) {
    if (n <= 0) return;
    require(int64_t{n} * 8, "string");
    for (int i = 0; i < n; ++i)
        destination[i] = readByte();
}

uint32_t JXParser::ue_v() {
    require(1, "ue_v");
    const int32_t start = bitPosition;
    int leadingZeros = 0;
    while (leadingZeros <= kMaxLeadingZeros && bitsLeft() > 0 && peekBit() == 0) {
        advance(1);
        ++leadingZeros;
    }
    if (leadingZeros > kMaxLeadingZeros || bitsLeft() < 1 + leadingZeros) {
        setBitPosition(start);
        fail("JXParser::ue_v - no Exp-Golomb code of at most 32 bits at bit %d of the %d-byte data", start,
             byteLength);
    }
    advance(1); // the 1 bit
    return static_cast<uint32_t>((uint64_t{1} << leadingZeros) - 1 + u(leadingZeros));
}

int32_t JXParser::se_v() {
    const int64_t k = ue_v();
    return static_cast<int32_t>(k % 2 ? (k + 1) / 2 : -(k / 2));
}

uint32_t JXParser::te_v(unsigned range) {
    if (range != 1) return ue_v();
    return u(1) ? 0 : 1;
}

uint32_t JXParser::ae_v() {
    throw JXException(kEntropyNotImplemented);
}

bool JXParser::checkCRC() {
    require(0, "checkCRC");
    if (crcStart < 0 || crcStart > bytePosition || bytePosition > byteLength)
        fail("JXParser::checkCRC - CRC region from byte %d to byte %d is outside the %d-byte data", crcStart,
             bytePosition, byteLength);
    JXCRCFast calculator;
    return calculator.checkCRC(bytePosition - crcStart, bytes + crcStart);
}

bool JXParser::more_rbsp_data() {
    require(0, "more_rbsp_data");
    if (trailingZeroBytes < 0) {
        int32_t zeros = 0;
        while (zeros < byteLength - 1 && bytes[byteLength - 1 - zeros] == 0)
            ++zeros;
        trailingZeroBytes = zeros;
    }
    const int32_t last = byteLength - 1 - trailingZeroBytes;
    if (bytePosition != last) return true;
    // On the last non-zero byte: only the stop bit followed by zeros means the data has ended.
    const unsigned rest = bytes[last] & (0xFFu >> bitInByte);
    return rest != (0x80u >> bitInByte);
}
