#include "playback_time.h"

#include <cmath>
#include <cstdio>

namespace {

// Indexed by the frame-rate code.
constexpr const char* kFrameRateText[4] = {"??", "25", "??", "30"};

uint32_t toBCD(uint32_t number) {
    return ((number / 10) % 16) << 4 | (number % 10);
}

// A tens digit (of the bits in tensMask) above a units nibble.
unsigned fromBCD(uint32_t byte, unsigned tensMask) {
    return ((byte >> 4) & tensMask) * 10 + (byte & 0xF);
}

} // namespace

PlaybackTime::PlaybackTime(double seconds, unsigned fps) {
    if (!(seconds > 0)) seconds = 0; // NaN as well: a time cannot run backwards
    double whole = std::trunc(seconds);
    auto frames = static_cast<uint32_t>(fps * (seconds - whole));
    // The count stays one below the frames that the fraction spans (0 stays 0): half a second
    // at 30 fps is frame 14.
    if (frames != 0) frames -= 1;
    auto hours = static_cast<uint32_t>(seconds / 3600);
    auto minutes = static_cast<uint32_t>(seconds / 60) % 60;
    auto secs = static_cast<uint32_t>(whole) % 60;
    uint32_t rate = fps == 30 ? kRate30 : kRate25;
    // Frames are kept to their six bits so that they never spill into the rate code.
    bcd = (toBCD(hours) & 0xFF) << 24 | toBCD(minutes) << 16 | toBCD(secs) << 8 | rate << 6 |
          (toBCD(frames) & 0x3F);
}

double PlaybackTime::durationSeconds() const {
    unsigned hours = fromBCD(bcd >> 24, 0xF);
    unsigned minutes = fromBCD(bcd >> 16, 0xF);
    unsigned secs = fromBCD(bcd >> 8, 0xF);
    unsigned frames = fromBCD(bcd, 0x3);
    double rate = ((bcd >> 6) & 3) == kRate30 ? 30.0 : 25.0;
    return hours * 3600.0 + minutes * 60.0 + secs + frames / rate;
}

std::string PlaybackTime::toString() const {
    char text[64];
    std::snprintf(text, sizeof(text), "%lf (%s fps)", durationSeconds(), kFrameRateText[(bcd >> 6) & 3]);
    return text;
}
