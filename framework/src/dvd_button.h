// One menu button of the DVD-Video highlight information: the 18-byte button entry of a PCI's
// button table, and the plain form the authoring engine keeps per button.
#pragma once

#include <cstdint>
#include <string>

#include "dvd_field.h"

// Names of the "button" group and its fields, by which values are set and read.
namespace ButtonField {
inline constexpr const char* kGroup = "button";
inline constexpr const char* kPosition = "position";
inline constexpr const char* kUp = "up";
inline constexpr const char* kDown = "down";
inline constexpr const char* kLeft = "left";
inline constexpr const char* kRight = "right";
inline constexpr const char* kCommand = "command";
} // namespace ButtonField

// Replaces desc with the "button" group: a 6-byte packed position (colour, rectangle and
// auto-action mode), the four 1-byte neighbour numbers and the 8-byte navigation command.
void createButton(DVDFieldDesc& desc);

// A plain structure: whoever makes one zeroes it first (DVDButton b{}).
struct DVDButton {
    uint32_t colour; // selection/action colour entry, SL_COLI_1 to _3; 2 bits in the entry
    uint32_t x0;     // first pixel column; 10 bits
    uint32_t x1;     // last pixel column
    uint32_t y0;     // first line
    uint32_t y1;     // last line
    uint8_t up;      // neighbour button numbers, from 1
    uint8_t down;
    uint8_t left;
    uint8_t right;
    uint64_t command; // navigation command, first byte most significant
    bool autoAction;  // the command runs as soon as the button is selected

    // Letterbox is mode 1: the edges move into the 3/4-height picture that a 4:3 display shows
    // of a 16:9 frame, one eighth of 480 (ntsc) or 576 lines down. Any other mode keeps them.
    // Values wider than their bits lose their upper bits. The result is not laid out.
    DVDField toField(bool ntsc, int mode) const;
    // Every member from a "button" value; a missing child counts as 0. A letterbox entry reads
    // back with its moved edges.
    void fromField(const DVDField& field);
    // "POS(x0,x1,y0,y1) COLOUR(c) Joins(up,down,left,right)"
    std::string toString() const;
};
