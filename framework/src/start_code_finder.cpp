#include "start_code_finder.h"

#include "dataparser.h"

bool StartCodeFinder::find_next(JXParser& parser, int& code) {
    // On a byte boundary the bytes are scanned in place and the reader moved once; the matching
    // is the same as below, which serves the unaligned case.
    if (parser.bitInByte == 0 && parser.bitPosition == parser.bytePosition * 8 && parser.bytePosition >= 0) {
        const uint8_t* bytes = parser.bytes;
        int32_t i = parser.bytePosition;
        const int32_t end = parser.byteLength;
        while (i < end) {
            const uint8_t byte = bytes[i++];
            if (matched == 3) {
                code = byte;
                matched = 0;
                parser.setBitPosition(i * 8);
                return true;
            }
            if (matched == 2) {
                if (byte == 0x01)
                    recent[matched++] = byte;
                else if (byte != 0x00)
                    matched = 0;
                continue;
            }
            if (byte == 0x00)
                recent[matched++] = byte;
            else
                matched = 0;
        }
        if (i > parser.bytePosition) parser.setBitPosition(i * 8);
        return false;
    }
    while (parser.bitsLeft() >= 8) {
        const uint8_t byte = static_cast<uint8_t>(parser.u(8));
        if (matched == 3) {
            code = byte;
            matched = 0;
            return true;
        }
        if (matched == 2) {
            // A further zero keeps the 00 00 seen; 01 completes the prefix.
            if (byte == 0x01)
                recent[matched++] = byte;
            else if (byte != 0x00)
                matched = 0;
            continue;
        }
        if (byte == 0x00)
            recent[matched++] = byte;
        else
            matched = 0;
    }
    return false;
}
