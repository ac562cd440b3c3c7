#include <gtest/gtest.h>

#include "clock.h"

namespace {

TEST(Clock, ConvertsBetweenRates) {
    JXClock second(JXClock::kPCRRate);
    second.tick(27000000);
    EXPECT_EQ(second.getPTSTime(), 90000u);
    EXPECT_DOUBLE_EQ(second.getTime(), 1000.0);
    uint32_t top = 9, base = 0, extension = 9;
    second.getPCRTime(top, base, extension);
    EXPECT_EQ(top, 0u);
    EXPECT_EQ(base, 90000u);
    EXPECT_EQ(extension, 0u);

    JXClock pts(JXClock::kPTSRate);
    pts.setTime(second);
    EXPECT_EQ(pts.getTicks(), 90000u);
    EXPECT_DOUBLE_EQ(pts.getRate(), JXClock::kPTSRate);

    JXClock again(pts, second); // the time of pts at the rate of second
    EXPECT_EQ(again.getTicks(), 27000000u);
    EXPECT_DOUBLE_EQ(again.getRate(), JXClock::kPCRRate);

    JXClock doubled(pts, 2.0);
    EXPECT_DOUBLE_EQ(doubled.getRate(), 180000.0);
    EXPECT_EQ(doubled.getTicks(), 180000u);
}

TEST(Clock, PTSSplitForms) {
    JXClock clock(1.0);
    clock.setPTSTime(0, 3, 5);
    EXPECT_DOUBLE_EQ(clock.getRate(), JXClock::kPTSRate);
    EXPECT_EQ(clock.getTicks(), 98309u);
    EXPECT_EQ(clock.getPTSTime(), 98309u);

    JXClock zero(JXClock::kPTSRate);
    uint32_t top = 7, high = 0, low = 0;
    zero.getPTSTime(top, high, low, 500); // 45000 = 1 * 32768 + 12232
    EXPECT_EQ(top, 0u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 12232u);

    // Splitting and joining again gives the same ticks.
    clock.getPTSTime(top, high, low, 0);
    JXClock joined(1.0);
    joined.setPTSTime(top, high, low);
    EXPECT_EQ(joined.getTicks(), 98309u);
}

TEST(Clock, PCRKeepsLow32BitsAndSplitsExtension) {
    JXClock clock(1.0);
    clock.setPCRTime(0, 15000000, 0); // 4500000000 modulo 2^32
    EXPECT_DOUBLE_EQ(clock.getRate(), JXClock::kPCRRate);
    EXPECT_EQ(clock.getTicks(), 205032704u);

    // 1/1024 s is 87.890625 ticks of 90 kHz: base 87, extension 0.890625 * 300.
    JXClock fine(1024.0);
    fine.tick();
    uint32_t top = 0, base = 0, extension = 0;
    fine.getPCRTime(top, base, extension);
    EXPECT_EQ(base, 87u);
    EXPECT_EQ(extension, 267u);
}

TEST(Clock, TicksWrapAt32Bits) {
    JXClock clock(1.0);
    clock.setPCRTime(0, 0, 0xFFFFFFFFu);
    clock.tick();
    EXPECT_EQ(clock.getTicks(), 0u);
    clock.tick(-1);
    EXPECT_EQ(clock.getTicks(), 0xFFFFFFFFu);

    // A conversion whose count does not fit wraps the same way instead of being undefined.
    JXClock slow(1.0);
    slow.tick(100000);
    JXClock fast(slow, JXClock(JXClock::kPCRRate)); // 2.7e12 ticks
    EXPECT_EQ(fast.getTicks(), static_cast<uint32_t>(2700000000000ull % 4294967296ull));
}

} // namespace
