#include "start_code_finder.h"

#include <cstring>

#include "dataparser.h"

// One byte through the match: true when it is the code byte after 00 00 01. A further zero keeps
// the 00 00 seen; 01 completes the prefix.
bool StartCodeFinder::step(uint8_t byte, int& code) {
    if (matched == 3) {
        code = byte;
        matched = 0;
        return true;
    }
    if (matched == 2) {
        if (byte == 0x01)
            recent[matched++] = byte;
        else if (byte != 0x00)
            matched = 0;
        return false;
    }
    if (byte == 0x00)
        recent[matched++] = byte;
    else
        matched = 0;
    return false;
}

bool StartCodeFinder::find_next(JXParser& parser, int& code) {
    // On a byte boundary the bytes are scanned in place and the reader moved once; the matching
    // is the same as below, which serves the unaligned case.
    if (parser.bitInByte == 0 && parser.bitPosition == parser.bytePosition * 8 && parser.bytePosition >= 0) {
        const uint8_t* bytes = parser.bytes;
        int32_t i = parser.bytePosition;
        const int32_t end = parser.byteLength;
        // With nothing carried over, jump between 01 bytes: a start code is 00 00 01 and its
        // code, so only the bytes around each 01 need looking at.
        if (matched == 0) {
            while (end - i >= 4) {
                const void* hit = std::memchr(bytes + i + 2, 0x01, static_cast<size_t>(end - i - 2));
                if (!hit) {
                    i = end - 2; // the last two bytes may start a prefix for the next buffer
                    break;
                }
                const int32_t j = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - bytes);
                if (bytes[j - 1] != 0 || bytes[j - 2] != 0) {
                    i = j - 1; // keeps the byte before so a 00 00 01 overlapping it is still seen
                    continue;
                }
                if (j + 1 < end) {
                    code = bytes[j + 1];
                    parser.setBitPosition((j + 2) * 8);
                    return true;
                }
                i = j - 2; // the code byte is in the next buffer: match 00 00 01 byte by byte
                break;
            }
        }
        while (i < end) {
            if (step(bytes[i++], code)) {
                parser.setBitPosition(i * 8);
                return true;
            }
        }
        if (i > parser.bytePosition) parser.setBitPosition(i * 8);
        return false;
    }
    while (parser.bitsLeft() >= 8) {
        if (step(static_cast<uint8_t>(parser.u(8)), code)) return true;
    }
    return false;
}
