// CRC-32 of MPEG-2 systems sections (ISO/IEC 13818-1 CRC_32, catalogued as CRC-32/MPEG-2):
// polynomial 0x04C11DB7, register preset to 0xFFFFFFFF, data taken most significant bit first,
// no reflection and no final XOR. A region that ends with its own CRC leaves the register at 0.
#pragma once

#include <cstdint>

class JXCRC {
public:
    static constexpr uint32_t kPolynomial = 0x04C11DB7;
    static constexpr uint32_t kPreset = 0xFFFFFFFF;

    JXCRC() = default;
    // Whether calculateCRC turns the bit-reversed result back into the register (always so).
    virtual bool doReverse() { return true; }
    virtual ~JXCRC() = default;
    // Runs over sourceLength bytes at source and leaves the bit-reversed register in result.
    virtual void calculate() = 0;

    // The last 4 bytes of the region are its CRC field: computes the CRC over the bytes before
    // them and stores it there, most significant byte first. length must be at least 4.
    void calculateCRC(int length, uint8_t* bytes);
    // True when the region ends with its own correct CRC. A negative length throws.
    bool checkCRC(int length, const uint8_t* bytes);

    static uint32_t arrayToValue(const uint8_t* four);
    static void valueToArray(uint32_t value, uint8_t* four);
    // Bit i moves to bit 31 - i.
    static uint32_t reverse_bits(uint32_t value);
    // Self-test of the byte and bit helpers. A failed check ends the process with a report that
    // names the condition; on success it returns.
    static void test();

    uint8_t result[4] = {0, 0, 0, 0}; // bit-reversed register, most significant byte first
    const uint8_t* source = nullptr;  // not owned
    int32_t sourceLength = 0;
};

// Table-driven: one lookup per byte.
class JXCRCFast : public JXCRC {
public:
    ~JXCRCFast() override = default;
    void calculate() override;
};

// The same computation on a register of 32 separate bit cells, one data bit at a time; kept as
// the plain statement of the shift register that the fast form must agree with.
class JXCRCSlow : public JXCRC {
public:
    ~JXCRCSlow() override = default;
    void calculate() override;
};

// Addition of two bits modulo 2: 1 when exactly one of a and b is not 0.
int add(int a, int b);
