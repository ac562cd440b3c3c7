#include "dataparser.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "jx.h"
#include "jxcrc.h"

namespace {

constexpr const char* kEntropyNotImplemented = "Entropy Encoding Not Implemented";
constexpr int kMaxLeadingZeros = 31; // a longer Exp-Golomb code does not fit 32 bits
constexpr const char* kNoMatchingCode = "ce_v::No Matching code";
constexpr int kMaxCodeBits = 17; // longer than any CAVLC code

// CAVLC lookups, shared by every reader; written once by init_ce_stuff, read-only afterwards.
// Column 0 of the last three stays empty so a column is addressed by its table's own index.
constexpr int kCoeffTokenTables = 5; // 0 <= nC < 2, 2 <= nC < 4, 4 <= nC < 8, 8 <= nC, nC = -1
constexpr int kCoeffTokenEntries = 63;
constexpr int kTotalZeros4x4Columns = 16, kTotalZeros4x4Entries = 16;
constexpr int kTotalZeros2x2Columns = 5, kTotalZeros2x2Entries = 4;
constexpr int kRunBeforeColumns = 8, kRunBeforeEntries = 15;
ceElement coeff_token_lookup[kCoeffTokenTables][kCoeffTokenEntries];
ceElement total_zeros4x4_lookup[kTotalZeros4x4Columns][kTotalZeros4x4Entries];
ceElement total_zeros2x2_lookup[kTotalZeros2x2Columns][kTotalZeros2x2Entries];
ceElement run_before_lookup[kRunBeforeColumns][kRunBeforeEntries];
bool bInitialised = false; // set once the lookups are built, by the one call that builds them
std::once_flag lookupsOnce;

// coded_block_pattern by codeNum, Table 9-4 of H.264 (ChromaArrayType 1 or 2).
constexpr uint8_t me_intra4x4_values[48] = {47, 31, 15, 0,  23, 27, 29, 30, 7,  11, 13, 14, 39, 43, 45, 46,
                                            16, 3,  5,  10, 12, 19, 21, 26, 28, 35, 37, 42, 44, 1,  2,  4,
                                            8,  17, 18, 20, 24, 6,  9,  22, 25, 32, 33, 34, 36, 40, 38, 41};
constexpr uint8_t me_inter_values[48] = {0,  16, 1,  2,  4,  8,  32, 3,  5,  10, 12, 15, 47, 7,  11, 13,
                                         14, 6,  9,  31, 35, 37, 42, 44, 33, 34, 36, 40, 39, 43, 45, 46,
                                         17, 18, 20, 24, 19, 21, 26, 28, 23, 27, 29, 30, 22, 25, 38, 41};

[[noreturn]] __attribute__((format(printf, 1, 2))) void fail(const char* format, ...) {
    char text[JXException::kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    throw JXException(text);
}

constexpr int kLineSize = 256;
constexpr int kMaxCodeColumns = 15;
constexpr int kCodeSize = 32;

// Fills the lookup columns from one text: column c of the text (after its numbers) goes to
// columns[firstColumn + c], row i to entry i. Codes longer than the search reads, rows or
// columns beyond the lookup's shape, or a malformed row mean a broken transcription.
void fillLookup(const char* name, const char* text, int numbers, int codeColumns, ceElement* columns,
                int firstColumn, int entriesPerColumn) {
    char line[kLineSize];
    int position = 0;
    for (int row = 0; readNextLine(text, line, position, kLineSize); ++row) {
        if (row >= entriesPerColumn) fail("%s - more than %d rows", name, entriesPerColumn);
        char codes[kMaxCodeColumns][kCodeSize];
        int first = 0, second = 0;
        int read = 0, offset = 0, used = 0;
        if (std::sscanf(line, "%i%n", &first, &used) != 1) fail("%s - row %d has no number", name, row);
        offset += used;
        if (numbers == 2) {
            if (std::sscanf(line + offset, "%i%n", &second, &used) != 1)
                fail("%s - row %d has one number", name, row);
            offset += used;
        }
        while (read < codeColumns && std::sscanf(line + offset, "%31s%n", codes[read], &used) == 1) {
            offset += used;
            ++read;
        }
        if (read != codeColumns) fail("%s - row %d has %d codes, not %d", name, row, read, codeColumns);
        for (int c = 0; c < codeColumns; ++c) {
            ceElement& entry = columns[(firstColumn + c) * entriesPerColumn + row];
            if (std::strcmp(codes[c], "-") == 0) {
                entry = ceElement{};
                continue;
            }
            const int length = static_cast<int>(std::strlen(codes[c]));
            if (length > kMaxCodeBits) fail("%s - row %d has a code of %d bits", name, row, length);
            entry = ceElement{length, ParseBinary(codes[c]), first, numbers == 2 ? second : 0};
        }
    }
}

void buildLookups() {
    fillLookup("coeff_token_table", coeff_token_table, 2, kCoeffTokenTables, &coeff_token_lookup[0][0], 0,
               kCoeffTokenEntries);
    fillLookup("total_zeros_table4x4", total_zeros_table4x4, 1, kTotalZeros4x4Columns - 1,
               &total_zeros4x4_lookup[0][0], 1, kTotalZeros4x4Entries);
    fillLookup("total_zeros_table2x2", total_zeros_table2x2, 1, 3, &total_zeros2x2_lookup[0][0], 1,
               kTotalZeros2x2Entries);
    fillLookup("run_before_table", run_before_table, 1, kRunBeforeColumns - 1, &run_before_lookup[0][0], 1,
               kRunBeforeEntries);
    bInitialised = true;
}

} // namespace

int ParseBinary(const char* text) {
    int value = 0;
    for (; *text != '\0'; ++text)
        value = (value << 1) | (*text == '1' ? 1 : 0);
    return value;
}

bool readNextLine(const char* text, char* line, int& position, int lineSize) {
    int length = 0;
    const char* from = text + position;
    while (from[length] != '\0' && from[length] != '\n')
        ++length;
    if (lineSize > 0) {
        const int copied = length < lineSize - 1 ? length : lineSize - 1;
        std::memcpy(line, from, copied);
        line[copied] = '\0';
    }
    if (from[length] != '\n') return false;
    position += length + 1;
    return true;
}

bool readNextLine(const char* text, char* line, int& position) {
    return readNextLine(text, line, position, INT32_MAX);
}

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

uint32_t JXParser::mapCodedBlockPattern(const uint8_t (&values)[48], const char* operation) {
    const int32_t start = bitPosition;
    const uint32_t codeNum = ue_v();
    if (codeNum >= 48) {
        setBitPosition(start);
        fail("JXParser::%s - codeNum %u at bit %d is over 47", operation, codeNum, start);
    }
    return values[codeNum];
}

uint32_t JXParser::me_intra4x4() {
    return mapCodedBlockPattern(me_intra4x4_values, "me_intra4x4");
}

uint32_t JXParser::me_inter() {
    return mapCodedBlockPattern(me_inter_values, "me_inter");
}

void JXParser::init_ce_stuff() {
    std::call_once(lookupsOnce, buildLookups);
}

const ceElement& JXParser::ce_v(const ceElement* entries, int count) {
    require(0, "ce_v");
    const int32_t start = bitPosition;
    int32_t code = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        if (bitsLeft() < 1) {
            setBitPosition(start);
            fail("JXParser::ce_v - the data ends inside a code at bit %d of the %d-byte data", start,
                 byteLength);
        }
        code = (code << 1) | static_cast<int32_t>(peekBit());
        advance(1);
        for (int i = 0; i < count && entries[i].codeLength != 0; ++i)
            if (entries[i].codeLength == bits && entries[i].code == code) return entries[i];
    }
    throw JXException(kNoMatchingCode);
}

int32_t JXParser::ce_coefftoken(int nC, unsigned& totalCoeff, unsigned& trailingOnes) {
    init_ce_stuff();
    const int table = nC < 0 ? 4 : nC < 2 ? 0 : nC < 4 ? 1 : nC < 8 ? 2 : 3;
    const ceElement& entry = ce_v(coeff_token_lookup[table], kCoeffTokenEntries);
    totalCoeff = static_cast<unsigned>(entry.value2);
    trailingOnes = static_cast<unsigned>(entry.value);
    return entry.code;
}

uint32_t JXParser::ce_totalzeros(unsigned maxNumCoeff, unsigned tzVlcIndex) {
    init_ce_stuff();
    if (maxNumCoeff == 4) {
        if (tzVlcIndex < 1 || tzVlcIndex > 3)
            fail("JXParser::ce_totalzeros - tzVlcIndex %u outside 1 to 3 for a 2x2 block", tzVlcIndex);
        return static_cast<uint32_t>(ce_v(total_zeros2x2_lookup[tzVlcIndex], kTotalZeros2x2Entries).value);
    }
    if (tzVlcIndex < 1 || tzVlcIndex >= kTotalZeros4x4Columns)
        fail("JXParser::ce_totalzeros - tzVlcIndex %u outside 1 to 15", tzVlcIndex);
    return static_cast<uint32_t>(ce_v(total_zeros4x4_lookup[tzVlcIndex], kTotalZeros4x4Entries).value);
}

uint32_t JXParser::ce_run_before(unsigned zerosLeft) {
    init_ce_stuff();
    if (zerosLeft < 1) fail("JXParser::ce_run_before - zerosLeft is 0");
    const unsigned column = zerosLeft > 6 ? 7 : zerosLeft;
    return static_cast<uint32_t>(ce_v(run_before_lookup[column], kRunBeforeEntries).value);
}

uint32_t JXParser::ce_levelprefix() {
    require(0, "ce_levelprefix");
    const int32_t start = bitPosition;
    uint32_t zeros = 0;
    while (bitsLeft() > 0 && peekBit() == 0) {
        advance(1);
        ++zeros;
    }
    if (bitsLeft() < 1) {
        setBitPosition(start);
        fail("JXParser::ce_levelprefix - no 1 bit after bit %d of the %d-byte data", start, byteLength);
    }
    advance(1);
    return zeros;
}

void JXParser::setEntropyMode(naluSlice& /*slice*/, JXPicture& picture) {
    entropyMode = picture.entropyCodingMode;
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
