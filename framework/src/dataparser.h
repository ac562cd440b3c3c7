// Bit fields read most significant bit first from a byte buffer: IFO tables, navigation packs,
// attribute words and MPEG program streams are all read with it.
#pragma once

#include <cstdint>

#include "logging.h"

// One entry of a CAVLC lookup: a code of codeLength bits (first bit most significant in code)
// and the values it stands for. codeLength 0 marks an empty entry, which ends a search.
struct ceElement {
    int32_t codeLength = 0;
    int32_t code = 0;
    int32_t value = 0;
    int32_t value2 = 0;
};

// The CAVLC code tables of ITU-T H.264 as text, one row per line, fields separated by blanks,
// each code written as its bits and "-" where a combination has no code. In every code column
// the codes come before the "-" entries. The lookups are built from these texts.
extern const char coeff_token_table[];    // Table 9-5
extern const char total_zeros_table4x4[]; // Tables 9-7 and 9-8
extern const char total_zeros_table2x2[]; // Table 9-9 (a)
extern const char run_before_table[];     // Table 9-10

// The integer whose base-2 digits are the characters of text, first most significant; "1"
// counts as 1, any other character as 0.
int ParseBinary(const char* text);
// Copies text[position] up to the next newline or the end into line (NUL-terminated; line must
// hold lineSize bytes, a longer line is cut). True, with position past the newline, when it
// stopped at a newline; false at the end of the text, even when a last line was copied.
bool readNextLine(const char* text, char* line, int& position, int lineSize);
// The same for a line buffer known to hold the whole line.
bool readNextLine(const char* text, char* line, int& position);

// Stand-ins for the H.264 decoder's slice and picture: the reader only keeps the picture's
// entropy-coding setting.
struct naluSlice {
    std::intptr_t sliceType = 0;
};
struct JXPicture {
    std::intptr_t entropyCodingMode = 0;
};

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

    // coded_block_pattern (me(v)) through Table 9-4 of H.264 for ChromaArrayType 1 or 2. A
    // codeNum over 47 throws and leaves the position unchanged.
    uint32_t me_intra4x4();
    uint32_t me_inter();

    // The H.264 CAVLC readers. Each builds the shared lookups on first use and throws
    // JXException "ce_v::No Matching code" after 17 bits without a match. A column index
    // outside its table (tzVlcIndex 1 to 15, or 1 to 3 with maxNumCoeff 4; zerosLeft from 1)
    // throws before anything is read.
    // coeff_token: returns the code; nC below 0 selects the chroma DC table.
    int32_t ce_coefftoken(int nC, unsigned& totalCoeff, unsigned& trailingOnes);
    uint32_t ce_totalzeros(unsigned maxNumCoeff, unsigned tzVlcIndex);
    uint32_t ce_run_before(unsigned zerosLeft);
    // level_prefix: the zero bits before the next 1 bit, which is consumed too. Without a 1
    // bit before the end of the data it throws and leaves the position unchanged.
    uint32_t ce_levelprefix();
    // Reads up to 17 bits, one at a time, until they equal the code of one of the first count
    // entries (the search stops at an empty entry). The data running out throws and leaves
    // the position unchanged; no match within 17 bits leaves them consumed.
    const ceElement& ce_v(const ceElement* entries, int count);
    // Builds the CAVLC lookups once per process; later calls, from any thread, do nothing.
    void init_ce_stuff();

    void setEntropyMode(naluSlice& slice, JXPicture& picture);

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
    std::intptr_t entropyMode = 0;  // the picture's entropy-coding setting, kept for later use

private:
    // Throws unless the position fields agree and n more bits lie inside the data.
    void require(int64_t n, const char* operation) const;
    uint64_t readBits(int n, int maxBits, const char* operation);
    // The bit at bitPosition, with no check; the caller advances.
    unsigned peekBit() const { return (bytes[bitPosition >> 3] >> (7 - (bitPosition & 7))) & 1u; }
    void advance(int32_t bits);
    uint32_t mapCodedBlockPattern(const uint8_t (&values)[48], const char* operation);
};
