// Scans a JXParser byte by byte for MPEG start codes: 00 00 01 followed by the code byte.
#pragma once

#include <cstdint>

class JXParser;

// The partly matched prefix stays in the finder, so a start code split between two buffers
// read one after the other with the same finder is still found.
class StartCodeFinder {
public:
    StartCodeFinder() = default;

    // True with code (0 to 255) set when a start code is found; the parser then stands just
    // behind the code byte. Any number of zero bytes may precede the 01. False when fewer than
    // 8 bits of the parser's data remain; what was matched so far is kept for the next call.
    bool find_next(JXParser& parser, int& code);

    uint8_t recent[4] = {0, 0, 0, 0}; // the bytes of the start code matched so far
    int32_t matched = 0;              // how many of them are valid

private:
    bool step(uint8_t byte, int& code);
};
