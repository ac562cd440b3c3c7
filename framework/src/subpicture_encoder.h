// The DVD-Video sub-picture unit coder: a picture of 2-bit pixel values run-length coded into two
// interlaced fields, followed by the one control sequence that shows it at once with its palette
// indices, contrasts, display area and field offsets. Every write is bound to the caller's buffer.
#pragma once

#include <cstdint>

class JXWriter;

class SubPictureEncoder {
public:
    // Formatted with the capacity in bytes.
    static constexpr const char* kTooDetailed =
        "Highlight too detailed: its sub-picture unit does not fit in %u bytes";
    // Formatted with x, y, width and height.
    static constexpr const char* kBadArea =
        "Sub-picture area %d,%d size %dx%d is empty or outside the 12-bit display range";

    // Bytes of a unit that one inserted pack carries: the first pack holds a PTS, the later ones
    // do not (their PES headers are 8 bytes shorter).
    static constexpr uint32_t kFirstPackPayload = 2016;
    static constexpr uint32_t kNextPackPayload = 2024;
    static constexpr int kHeaderSize = 4;   // unit length and control sequence offset
    static constexpr int kControlSize = 24; // the one control sequence
    static constexpr int kMaxCoordinate = 4095;

    // Palette indices for the pixel values 3, 2, 1, 0, one nibble each: value v shows colour 3v
    // while the button is not selected; 3v + 1 and 3v + 2 come from the navigation pack.
    static constexpr uint16_t kPaletteWord = 0x9630;

    // The code or codes of value (2 bits) repeated runLength times; returns the bits written.
    // Runs above 255 are split into codes of 255 and the rest.
    static int writeValue(JXWriter& writer, int value, int runLength);
    // The code that ends a line: 14 zero bits and the value, whatever the run's length.
    static int writeLineEnd(JXWriter& writer, int value);

    // The packs the VOB copy writes for a unit of this many bytes.
    static uint32_t packCount(uint32_t length);

    // The contrasts for the pixel values 3, 2, 1, 0: alphas 9, 6, 3, 0, each times 15 truncated.
    static uint16_t contrastWord(const double alphas[16]);

    // Encodes a width x height picture shown at (x, y) into unit, at most capacity bytes, and
    // returns the unit's length. pixels holds width x height values 0 to 3, row by row; null
    // stands for a picture whose every pixel is 3. Throws JXException (kBadArea, kTooDetailed)
    // before writing past capacity.
    static uint32_t encode(uint8_t* unit, uint32_t capacity, int x, int y, int width, int height,
                           const uint8_t* pixels, uint16_t paletteWord, uint16_t contrastWord);
};
