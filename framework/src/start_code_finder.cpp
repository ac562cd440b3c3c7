#include "start_code_finder.h"

#include "dataparser.h"

bool StartCodeFinder::find_next(JXParser& parser, int& code) {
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
