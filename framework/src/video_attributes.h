// The 16-bit DVD-Video video attribute word, decoded into its fields.
#pragma once

#include <string>

class VideoAttributes {
public:
    // MPEG-2, PAL, 16:9, no pan-scan, automatic letterbox, no closed captions, 720 pixels
    // wide, not letterboxed, camera.
    VideoAttributes();
    // Decodes the low 16 bits; bit 15 is the first bit of the word's first byte.
    explicit VideoAttributes(unsigned word);

    // "Mpeg-2, PAL, 16:9, No Pan, Auto Letterbox, cc1-1, cc2-1, 720x480 (720x576), Cropped, camera"
    std::string toString() const;
    // The attribute word again, reserved bit 1 clear.
    unsigned getValue() const;

    int codingMode = 1;        // bits 15-14: 0 MPEG-1, 1 MPEG-2
    int tvSystem = 1;          // bits 13-12: 0 NTSC, 1 PAL
    int aspectRatio = 3;       // bits 11-10: 0 4:3, 3 16:9
    bool panScan = false;      // bit 9 clear: automatic pan-scan allowed
    bool autoLetterbox = true; // bit 8 clear: automatic letterbox allowed
    bool cc1 = false;          // bit 7
    bool cc2 = false;          // bit 6
    int resolution = 0;        // bits 5-3: 0 720x480 (720x576) ... 3 352x240 (352x288)
    bool letterboxed = false;  // bit 2
    bool film = false;         // bit 0
};
