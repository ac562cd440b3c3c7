#include "video_attributes.h"

#include <cstddef>
#include <cstdint>

#include "dataparser.h"
#include "datawriter.h"

namespace {

// Indexed by the field's value; each table covers every value its bits can hold.
constexpr const char* kCodingText[4] = {"Mpeg-1", "Mpeg-2", "???", "???"};
constexpr const char* kTVSystemText[4] = {"NTSC", "PAL", "???", "???"};
constexpr const char* kAspectText[4] = {"4:3", "not specified", "reservced", "16:9"};
constexpr const char* kResolutionText[8] = {"720x480 (720x576)",
                                            "704x480 (704x576)",
                                            "352x480 (352x576)",
                                            "352x240 (352x288)",
                                            "???",
                                            "???",
                                            "???",
                                            "???"};

// The fields are public, so a caller may have stored a value wider than its bits.
template <size_t N> const char* pick(const char* const (&table)[N], int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : "???";
}

} // namespace

VideoAttributes::VideoAttributes() = default;

VideoAttributes::VideoAttributes(unsigned word) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    JXParser parser(bytes, sizeof(bytes), nullptr);
    codingMode = static_cast<int>(parser.u(2));
    tvSystem = static_cast<int>(parser.u(2));
    aspectRatio = static_cast<int>(parser.u(2));
    panScan = parser.u(1) == 0;
    autoLetterbox = parser.u(1) == 0;
    cc1 = parser.u(1) != 0;
    cc2 = parser.u(1) != 0;
    resolution = static_cast<int>(parser.u(3));
    letterboxed = parser.u(1) != 0;
    parser.u(1); // reserved
    film = parser.u(1) != 0;
}

unsigned VideoAttributes::getValue() const {
    uint8_t bytes[2] = {0, 0};
    JXWriter writer(bytes);
    writer.u(2, static_cast<unsigned>(codingMode));
    writer.u(2, static_cast<unsigned>(tvSystem));
    writer.u(2, static_cast<unsigned>(aspectRatio));
    writer.u(1, panScan ? 0 : 1);
    writer.u(1, autoLetterbox ? 0 : 1);
    writer.u(1, cc1);
    writer.u(1, cc2);
    writer.u(3, static_cast<unsigned>(resolution));
    writer.u(1, letterboxed);
    writer.u(1, 0); // reserved
    writer.u(1, film);
    return unsigned{bytes[0]} << 8 | bytes[1];
}

std::string VideoAttributes::toString() const {
    std::string text;
    for (const char* part :
         {pick(kCodingText, codingMode), pick(kTVSystemText, tvSystem), pick(kAspectText, aspectRatio),
          panScan ? "Pan" : "No Pan", autoLetterbox ? "Auto Letterbox" : "No Auto Letterbox",
          cc1 ? "cc1-0" : "cc1-1", cc2 ? "cc2-0" : "cc2-1", pick(kResolutionText, resolution),
          letterboxed ? "Full Screen" : "Cropped", film ? "Film" : "camera"}) {
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}
