// Bit fields written most significant bit first into a byte buffer, so integers come out
// big-endian: how DVD-Video tables, navigation packs and button entries become bytes.
#pragma once

#include <cstdint>
#include <memory>

// Writes over a buffer its caller owns and sizes; nothing is bound-checked. Bit k of the buffer
// is bit 7 - (k mod 8) of byte k / 8. Every write goes through writeBit and writeByte, so a
// subclass that overrides those two sees every bit and byte.
class JXWriter {
public:
    // Thrown as bare text pointers (const char*), not JXException.
    static constexpr const char* kLengthAlignStart = "JXWriter::length bad byte alignment at start";
    static constexpr const char* kLengthAlignEnd = "JXWriter::length bad byte alignment at end";
    static constexpr const char* kNotImplemented = "Not Implemented";
    // Thrown as JXException.
    static constexpr const char* kNotByteAligned = "JXWriter::writeBytes - The Buffer is not Byte Aligned";
    static constexpr const char* kCrcNotByteAligned = "JXWriter::crc - The Buffer is not Byte Aligned";
    static constexpr const char* kCrcBadStart = "JXWriter::crc - start byte outside the written bytes";

    // buffer is not owned; zero it first when the bits not written must read as 0.
    explicit JXWriter(uint8_t* buffer) : bytes(buffer) {}
    virtual ~JXWriter() = default;
    JXWriter(const JXWriter&) = delete;
    JXWriter& operator=(const JXWriter&) = delete;

    // Copies count bytes in one block; needs a byte boundary (else JXException, nothing written).
    virtual void writeBytes(int count, const uint8_t* source);
    // Sets (bit != 0) or clears the bit at bitPosition; the byte's other bits stay.
    virtual void writeBit(uint8_t bit);
    virtual void writeByte(uint8_t value);

    // The low n bits of value, most significant first; n <= 0 writes nothing. n above 32 writes
    // the value zero-extended to n bits.
    void u(int n, unsigned value);
    // The same up to 64 bits; above 64 the value is zero-extended.
    void u64(int n, uint64_t value);
    // The low n bits of the two's-complement value.
    void s(int n, int value);
    // Writes as u does at bit position bitPos; bitPosition is left as it was.
    void u_abs(int bitPos, int n, unsigned value);
    // Fills the fieldBits-wide length field at fieldBitPos with the number of whole bytes from
    // the field's end to the current position, corrected by adjustBits. Both ends must be byte
    // aligned (else a bare const char* is thrown and nothing written).
    void length(int fieldBitPos, int fieldBits, int adjustBits);
    // Writes bit until byte aligned; returns the number of bits written.
    int padToByteBoundary(uint8_t bit);
    // Bytes touched: a partly written last byte counts.
    int getByteLength() const;
    // Any byte offset, also one behind bytes already written.
    void seek(int byteOffset);
    // Appends the CRC-32/MPEG-2 of the bytes from startByte up to the current (byte-aligned)
    // position, most significant byte first, so the region then checks as correct.
    void crc(int startByte);
    // Exp-Golomb writing is not provided: both throw kNotImplemented as a bare const char*.
    void ue_v(unsigned value);
    void se_v(int value);

    int32_t bitPosition = 0; // next bit to write, counted from the start of bytes
    uint8_t* bytes;          // not owned by JXWriter (JXBufferedWriter owns its own)
};

// A JXWriter over a buffer of its own, grown in steps of its initial size so that at least 10
// bytes stay free behind the last byte touched after every write.
class JXBufferedWriter : public JXWriter {
public:
    static constexpr const char* kZeroSize = "JXBufferedWriter - the initial size must not be 0";
    static constexpr const char* kNegativePosition = "JXBufferedWriter - write before the buffer start";
    static constexpr unsigned kHeadroom = 10;

    // A size of 0 would never grow, so it throws JXException. The bytes start zeroed.
    explicit JXBufferedWriter(unsigned initialSize);
    ~JXBufferedWriter() override = default;

    // Grows the buffer until the bytes touched plus kHeadroom fit.
    void checkSize();
    void writeBit(uint8_t bit) override;
    void writeByte(uint8_t value) override;
    void writeBytes(int count, const uint8_t* source) override;

    uint32_t allocatedSize; // bytes allocated
    uint32_t growStep;      // bytes added at each growth: the initial size

private:
    std::unique_ptr<uint8_t[]> storage; // what bytes points into
};
