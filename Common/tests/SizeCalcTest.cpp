#include "SizeCalc.h"

#include "GeometryPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SizeCalc, RoundFloatSnapsUpThenTruncatesAndMode2MakesEven) {
    struct Case {
        double value;
        int mode;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {3.0, 1, 3},
        {3.0, 2, 2},
        {3.02, 1, 4},
        {3.02, 2, 4},
        {0.005, 1, 0},
        {-0.5, 1, 0},
        {5.0, 2, 4},
        {4.01, 2, 4},
        {4.02, 1, 5},
        {-2.5, 2, -2},
        {-4.0, 2, -4},
        {-3.5, 1, -2},
        {7.0, 0, 7},
        {1e12, 1, 2147483647.0},
        {-1e12, 1, -2147483648.0},
        {1e12, 2, 2147483646.0},
        {inf, 1, 2147483647.0},
        {-inf, 1, -2147483648.0},
        {std::nan(""), 1, 0},
        {std::nan(""), 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundFloat(c.value, c.mode), c.expected) << c.value << " mode " << c.mode;
}

TEST(SizeCalc, RoundRectAndPointSnapEveryCoordinate) {
    EXPECT_EQ(roundRect({0.005, 3.02, 5.0, 99.5}, 1), (Rect{0, 4, 5, 100}));
    EXPECT_EQ(roundRect({0.005, 3.02, 5.0, 99.5}, 2), (Rect{0, 4, 4, 100}));
    EXPECT_EQ(roundPoint({-0.5, 4.02}, 1), (Point{0, 5}));
    EXPECT_EQ(roundPoint({3.0, 4.01}, 2), (Point{2, 4}));
}

TEST(SizeCalc, RectToFitCentresTheSourceAtItsTrueShape) {
    struct Case {
        double w, h, p, W, H, P;
        Rect expected;
    };
    const Case cases[] = {
        // 16:9 material into a 16:9 NTSC and PAL frame fills it.
        {1920, 1080, 1.0, 720, 480, 16.0 / 9.0 / 1.5, {0, 0, 720, 480}},
        {1920, 1080, 1.0, 720, 576, 16.0 / 9.0 / 1.25, {0, 0, 720, 576}},
        // 4:3 material is pillarboxed: 4/3 x 480 / (32/27) = 540.
        {640, 480, 1.0, 720, 480, 16.0 / 9.0 / 1.5, {90, 0, 540, 480}},
        // Wider than the target: letterboxed, P x W / a = 1 x 400 / 2.35 = 170.2.
        {2350, 1000, 1.0, 400, 300, 1.0, {0, 65, 400, 170}},
        // Anamorphic source pixels count: 720x480 with 32/27 pixels is 16:9.
        {720, 480, 32.0 / 27.0, 1280, 720, 1.0, {0, 0, 1280, 720}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rectToFit(c.w, c.h, c.p, c.W, c.H, c.P), c.expected)
            << c.w << "x" << c.h << " into " << c.W << "x" << c.H;
}

TEST(SizeCalc, MoveRectAndMovePointMapBetweenFrames) {
    struct Case {
        Rect r, from, to, expected;
    };
    const Case cases[] = {
        // Identical frames: origin snapped, whole sizes one smaller.
        {{10, 20, 100, 50}, {0, 0, 1280, 720}, {0, 0, 1280, 720}, {10, 20, 99, 49}},
        {{10.2, 20.5, 100.5, 50}, {0, 0, 1280, 720}, {0, 0, 1280, 720}, {11, 21, 100, 49}},
        // Page units to a 720x480 frame: 0.5625 and 0.6667.
        {{100, 90, 320, 180}, {0, 0, 1280, 720}, {0, 0, 720, 480}, {57, 60, 179, 119}},
        // Offset frames: the source origin is taken off and the destination origin added.
        {{110, 220, 200, 100}, {100, 200, 400, 200}, {10, 10, 800, 400}, {30, 50, 399, 199}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moveRect(c.r, c.from, c.to), c.expected);

    EXPECT_EQ(movePoint({100, 90}, {0, 0, 1280, 720}, {0, 0, 720, 480}), (Point{57, 60}));
    EXPECT_EQ(movePoint({110, 220}, {100, 200, 400, 200}, {10, 10, 800, 400}), (Point{30, 50}));
    EXPECT_EQ(movePoint({0, 0}, {0, 0, 10, 10}, {0, 0, 10, 10}), (Point{0, 0}));
}

TEST(SizeCalc, PaddingAndCroppingFollowTheAspects) {
    struct Pad {
        double w, h, W, H;
        Size expected;
    };
    const Pad pads[] = {
        {1920, 1080, 1280, 720, {0, 0}},  // same aspect
        {1280, 720, 1283, 720, {0, 0}},   // a 1.5-pixel bar is dropped
        {640, 480, 860, 484, {107, 0}},   // 4:3 in a wider frame: pillarbox
        {1920, 800, 1280, 720, {0, 93}},  // 2.4:1 in 16:9: letterbox (720 - 533.3) / 2
        {1920, 1080, 1920, 1083, {0, 0}}, // a letterbox bar of 1.5 is dropped too
    };
    for (const auto& c : pads)
        EXPECT_EQ(paddingForMovie(c.w, c.h, c.W, c.H), c.expected) << c.w << "x" << c.h;

    struct Crop {
        double w, h, W, H;
        Size expected;
    };
    const Crop crops[] = {
        {1920, 1080, 640, 480, {1440, 1080}},      // 16:9 to 4:3 keeps the height
        {640, 480, 1920, 1080, {640, 360}},        // 4:3 to 16:9 keeps the width
        {1000, 700, 400, 300, {933, 700}},         // kept height, width truncated from 933.3
        {1000.7, 1000, 2000, 1000, {1000.7, 500}}, // kept width stays unrounded
    };
    for (const auto& c : crops)
        EXPECT_EQ(croppingForMovie(c.w, c.h, c.W, c.H), c.expected) << c.w << "x" << c.h;
}

TEST(SizeCalc, RectHelpers) {
    EXPECT_EQ(rectFromSize({720, 480}), (Rect{0, 0, 720, 480}));
    EXPECT_EQ(flipRect({10, 20, 30, 40}, 480), (Rect{10, 420, 30, 40}));
    EXPECT_EQ(flipRect(flipRect({10, 20, 30, 40}, 480), 480), (Rect{10, 20, 30, 40}));
    EXPECT_TRUE(isEmptyRect({10, 10, 380, 0}));
    EXPECT_TRUE(isEmptyRect({0, 0, -1, 5}));
    EXPECT_FALSE(isEmptyRect({0, 0, 1, 1}));
    EXPECT_TRUE(rectsIntersect({0, 0, 10, 10}, {9, 9, 5, 5}));
    EXPECT_FALSE(rectsIntersect({0, 0, 10, 10}, {10, 0, 5, 5}));
    EXPECT_TRUE(rectContainsRect({0, 0, 10, 10}, {0, 0, 10, 10}));
    EXPECT_FALSE(rectContainsRect({0, 0, 10, 10}, {1, 1, 10, 1}));
}

} // namespace
