// The DVD-Video playback time: a 32-bit BCD word of hours, minutes, seconds and frames with a
// frame-rate code, as cells, program chains and navigation packs hold it.
#pragma once

#include <cstdint>
#include <string>

class PlaybackTime {
public:
    // Frame-rate codes of bits 7-6.
    static constexpr unsigned kRate25 = 1;
    static constexpr unsigned kRate30 = 3;

    // A stored word, as read from a table.
    explicit PlaybackTime(uint32_t word) : bcd(word) {}
    // From a duration: fps 30 gives rate code 3, any other fps rate code 1. Valid below 100
    // hours; a negative duration counts as 0.
    PlaybackTime(double seconds, unsigned fps);

    // Seconds and frames back as seconds; the frames count at 30 per second for rate code 3,
    // at 25 otherwise. The digits are not checked.
    double durationSeconds() const;
    // The seconds and the frame rate, "3.480000 (25 fps)"; "??" stands for an unknown rate.
    std::string toString() const;

    uint32_t bcd;
};
