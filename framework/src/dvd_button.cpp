#include "dvd_button.h"

#include <cstdio>

#include "dataparser.h"
#include "datawriter.h"

namespace {

constexpr int kPositionBytes = 6;
constexpr int kLetterboxMode = 1;
constexpr uint32_t kAutoActionMode = 1; // 0 is none; 2 and 3 are reserved
// Top of the 3/4-height letterbox picture: one eighth of the frame's lines.
constexpr uint32_t kLetterboxTopNTSC = 60;
constexpr uint32_t kLetterboxTopPAL = 72;

uint32_t letterboxLine(uint32_t y, bool ntsc) {
    return y * 3 / 4 + (ntsc ? kLetterboxTopNTSC : kLetterboxTopPAL);
}

uint64_t childValue(const DVDField& field, const char* name) {
    const DVDField* child = field.getNamedValue(name);
    return child ? static_cast<uint64_t>(child->value) : 0;
}

} // namespace

void createButton(DVDFieldDesc& desc) {
    using namespace ButtonField;
    desc = DVDFieldDesc::fieldsField(kGroup, "Button");
    desc.addIntField(kPosition, "Position Info", kPositionBytes, DVDOffset());
    desc.addIntField(kUp, "AJBTN_POSI_UP", 1, DVDOffset());
    desc.addIntField(kDown, "AJBTN_POSI_DN", 1, DVDOffset());
    desc.addIntField(kLeft, "AJBTN_POSI_LT", 1, DVDOffset());
    desc.addIntField(kRight, "AJBTN_POSI_RT", 1, DVDOffset());
    desc.addIntField(kCommand, "command", 8, DVDOffset());
}

DVDField DVDButton::toField(bool ntsc, int mode) const {
    using namespace ButtonField;
    DVDFieldDesc desc;
    createButton(desc);
    DVDField field(desc, true);
    field.setNamedInt(kUp, up);
    field.setNamedInt(kDown, down);
    field.setNamedInt(kLeft, left);
    field.setNamedInt(kRight, right);
    field.setNamedInt(kCommand, command);

    uint32_t top = y0, bottom = y1;
    if (mode == kLetterboxMode) {
        top = letterboxLine(y0, ntsc);
        bottom = letterboxLine(y1, ntsc);
    }
    // Bits 47-0 of the position, first bit most significant; all 48 are written.
    uint8_t packed[8];
    JXWriter writer(packed);
    writer.u(2, colour);
    writer.u(10, x0);
    writer.u(2, 0);
    writer.u(10, x1);
    writer.u(2, autoAction ? kAutoActionMode : 0);
    writer.u(10, top);
    writer.u(2, 0);
    writer.u(10, bottom);
    uint64_t position = 0;
    for (int i = 0; i < kPositionBytes; ++i)
        position = position << 8 | packed[i];
    field.setNamedInt(kPosition, position);
    return field;
}

void DVDButton::fromField(const DVDField& field) {
    using namespace ButtonField;
    up = static_cast<uint8_t>(childValue(field, kUp));
    down = static_cast<uint8_t>(childValue(field, kDown));
    left = static_cast<uint8_t>(childValue(field, kLeft));
    right = static_cast<uint8_t>(childValue(field, kRight));
    command = childValue(field, kCommand);

    uint64_t position = childValue(field, kPosition);
    uint8_t packed[kPositionBytes];
    for (int i = 0; i < kPositionBytes; ++i)
        packed[i] = static_cast<uint8_t>(position >> (8 * (kPositionBytes - 1 - i)));
    JXParser parser(packed, kPositionBytes, nullptr);
    colour = parser.u(2);
    x0 = parser.u(10);
    parser.u(2); // reserved
    x1 = parser.u(10);
    autoAction = parser.u(2) == kAutoActionMode;
    y0 = parser.u(10);
    parser.u(2); // reserved
    y1 = parser.u(10);
}

std::string DVDButton::toString() const {
    char text[128];
    std::snprintf(text, sizeof(text), "POS(%u,%u,%u,%u) COLOUR(%u) Joins(%u,%u,%u,%u)", x0, x1, y0, y1,
                  colour, unsigned{up}, unsigned{down}, unsigned{left}, unsigned{right});
    return text;
}
