#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "playback_time.h"

namespace {

TEST(PlaybackTime, FromSecondsAndBack) {
    struct Case {
        double seconds;
        unsigned fps;
        uint32_t bcd;
        double back;
    } cases[] = {
        {0.0, 25, 0x00000040, 0.0},
        {1.5, 30, 0x000001D4, 1 + 14 / 30.0},
        {3700.0, 25, 0x01014040, 3700.0},
        {10.5, 24, 0x00001051, 10 + 11 / 25.0}, // 24 fps has no code of its own: it counts as 25
        {3723.25, 25, 0x01020345, 3723 + 5 / 25.0},
        {359999.0, 30, 0x99595900 | 0xC0, 359999.0}, // 99:59:59, the last time that fits
        {-5.0, 25, 0x00000040, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 30, 0x000000C0, 0.0},
    };
    for (const Case& c : cases) {
        PlaybackTime t(c.seconds, c.fps);
        EXPECT_EQ(t.bcd, c.bcd) << c.seconds << " s at " << c.fps;
        EXPECT_DOUBLE_EQ(t.durationSeconds(), c.back) << c.seconds << " s at " << c.fps;
    }
}

TEST(PlaybackTime, FramesNeverReachTheRateCode) {
    // 49 frames at an odd rate would carry into bits 7-6 without the mask.
    PlaybackTime t(0.5, 100);
    EXPECT_EQ((t.bcd >> 6) & 3, PlaybackTime::kRate25);
}

TEST(PlaybackTime, TextShowsSecondsAndRate) {
    struct Case {
        uint32_t bcd;
        const char* text;
    } cases[] = {
        {0x00000352, "3.480000 (25 fps)"}, // 3 s and 12 frames at code 1
        {0x00000312, "3.480000 (?? fps)"}, // code 0
        {0x00000392, "3.480000 (?? fps)"}, // code 2
        {0x000003D2, "3.400000 (30 fps)"}, // code 3
        {0x01014040, "3700.000000 (25 fps)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaybackTime(c.bcd).toString(), c.text) << std::hex << c.bcd;
}

} // namespace
