// Bit fields read most significant bit first from a byte buffer: IFO tables, navigation packs,
// attribute words and MPEG program streams are all read with it.
#pragma once

#include <cstdint>

#include "logging.h"

// Reads over data its caller owns. Bit k of the data is bit 7 - (k mod 8) of byte k / 8.
//
// The data usually comes from a disc or a file, so every read checks that its bits lie inside
// the byteLength bytes and throws JXException otherwise, leaving the position where it was.
//
// The position fields are public: a caller may move the reader by writing bitPosition,
// bytePosition and bitInByte together (or through setBitPosition), keeping bytePosition ==
// bitPosition / 8 and bitInByte == bitPosition % 8. A read that finds them out of step throws.
class JXParser : public JXLogging {
public:
    // buffer and logger are not owned; logger may be null. A null buffer with a positive
    // length throws JXException.
    JXParser(const uint8_t* buffer, int byteLength, JXLogger* logger);
    ~JXParser() override = default;

    // Moves all three position fields to a bit offset from the start of the data.
    void setBitPosition(int32_t bit);
    // Bits between the position and the end of the data (negative when past it).
    int64_t bitsLeft() const;

    uint8_t readByte();
    // The next n bits (n at most 32), first bit most significant; n <= 0 reads nothing.
    uint32_t u(int n);
    // The same for n at most 64.
    uint64_t u64(int n);
    // The same as u: no sign extension.
    uint32_t s(int n);
    // n bytes into destination; all n must be inside the data, else nothing is copied.
    void string(int n, uint8_t* destination);

    // Exp-Golomb codes of ITU-T H.264 (9.1). A code without its 1 bit before the end of the
    // data, or with more than 31 leading zeros, throws and leaves the position unchanged.
    uint32_t ue_v();
    int32_t se_v();
    // Truncated Exp-Golomb: a single inverted bit when range is 1.
    uint32_t te_v(unsigned range);
    // Arithmetic (CABAC) decoding is not provided: always throws JXException.
    uint32_t ae_v();

    // The H.264 CAVLC readers (coeff_token, total_zeros, run_before, level_prefix), the
    // coded-block-pattern mapping and the entropy-mode setting belong with the reads above.

    // CRC-32/MPEG-2 over the bytes from crcStart up to, not including, bytePosition: true when
    // the region ends with its own correct CRC.
    bool checkCRC();
    // H.264 more_rbsp_data(): false only when the reader stands on the stop bit of the last
    // non-zero byte. Leaves the position unchanged.
    bool more_rbsp_data();

    int32_t bitPosition = 0;        // bits consumed from the start of bytes
    int32_t bytePosition = 0;       // bitPosition / 8
    int32_t bitInByte = 0;          // bitPosition % 8; 0 means byte-aligned
    const uint8_t* bytes;           // not owned
    int32_t crcStart = 0;           // first byte of the region checkCRC covers
    int32_t byteLength;             // bytes of data
    int32_t trailingZeroBytes = -1; // zero bytes at the end of the data; -1 until first counted

private:
    // Throws unless the position fields agree and n more bits lie inside the data.
    void require(int64_t n, const char* operation) const;
    uint64_t readBits(int n, int maxBits, const char* operation);
    // The bit at bitPosition, with no check; the caller advances.
    unsigned peekBit() const { return (bytes[bitPosition >> 3] >> (7 - (bitPosition & 7))) & 1u; }
    void advance(int32_t bits);
};
