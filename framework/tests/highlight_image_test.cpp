#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_fixture.h"
#include "highlight_image.h"
#include "jx.h"

namespace {

TEST(HighlightImage, SortsSamplesIntoTheFourPixelValues) {
    struct Case {
        uint8_t r, g, b, a;
        uint8_t value;
    };
    const Case cases[] = {
        {255, 0, 0, 0, 0},       // alpha 0 is transparent whatever the colour
        {0, 0, 0, 255, 2},       // black
        {128, 128, 255, 1, 2},   // red and green at most 128
        {0, 255, 0, 255, 1},     // green
        {128, 129, 0, 255, 1},   // red 128 still counts as no red
        {255, 0, 0, 255, 3},     // red
        {129, 255, 128, 255, 3}, // red with blue at most 128
        {255, 128, 255, 255, 3}, // red with green at most 128
        {255, 255, 255, 255, 0}, // white is transparent
        {129, 129, 129, 255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HighlightImage::classify(c.r, c.g, c.b, c.a), c.value)
            << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
}

// A w x h picture, bytesPerLine with 8 spare bytes, whose pixel (x, y) is red where y is odd and
// green elsewhere, except a black column at x == 0.
std::vector<uint8_t> stripes(int w, int h, int bytesPerLine) {
    std::vector<uint8_t> rgba(static_cast<size_t>(bytesPerLine) * h, 0x55);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>(y) * bytesPerLine + x * 4];
            p[0] = x == 0 ? 0 : y % 2 ? 255 : 0;
            p[1] = x == 0 ? 0 : y % 2 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    return rgba;
}

TEST(HighlightImage, ReadsRowsThroughBytesPerLine) {
    const int w = 5, h = 3, line = w * 4 + 8;
    const std::vector<uint8_t> rgba = stripes(w, h, line);
    const HighlightImage image(rgba.data(), w, h, line);
    const std::vector<uint8_t> values = image.pixelValues({1, 0, 3, 3});
    EXPECT_EQ(values, (std::vector<uint8_t>{1, 1, 1, 3, 3, 3, 1, 1, 1}));
    EXPECT_EQ(image.pixelValue(0, 2), HighlightImage::kBlack);
    EXPECT_THROW(HighlightImage(rgba.data(), w, h, w * 4 - 1), JXException);
}

TEST(HighlightImage, AreaIsTruncatedAndCutToImageAndFrame) {
    std::vector<uint8_t> rgba(800 * 4 * 600);
    const HighlightImage image(rgba.data(), 800, 600, 800 * 4);
    const HighlightImage small(rgba.data(), 100, 50, 100 * 4);
    struct Case {
        const char* name;
        const HighlightImage& image;
        double x, y, w, h;
        int frameHeight;
        HighlightArea area;
    };
    const Case cases[] = {
        {"inside, truncated", image, 10.9, 20.5, 30.7, 40.2, 480, {10, 20, 30, 40}},
        {"grown past the top left", image, -15, -15, 100, 60, 480, {0, 0, 85, 45}},
        {"grown past the frame's right and bottom", image, 650, 450, 100, 60, 480, {650, 450, 70, 30}},
        {"the PAL frame is taller", image, 650, 450, 100, 200, 576, {650, 450, 70, 126}},
        {"cut to a smaller image", small, 80, 40, 40, 40, 480, {80, 40, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HighlightArea a = c.image.clampedArea(c.x, c.y, c.w, c.h, c.frameHeight);
        EXPECT_EQ(a.x, c.area.x);
        EXPECT_EQ(a.y, c.area.y);
        EXPECT_EQ(a.width, c.area.width);
        EXPECT_EQ(a.height, c.area.height);
    }
    EXPECT_EQ(messageOf([&] { image.clampedArea(720, 10, 20, 20, 480); }),
              "Highlight rectangle 720.0,10.0 size 20.0x20.0 lies outside the picture");
    EXPECT_THROW(image.clampedArea(-40, 10, 20, 20, 480), JXException);
    EXPECT_THROW(image.clampedArea(10, 10, 0.5, 20, 480), JXException);
}

TEST(HighlightImage, LetterboxSqueezesRowsAndMovesTheArea) {
    // Every pixel of row r holds r, so the rows a squeezed row came from show.
    const HighlightArea wide{16, 0, 3, 480};
    std::vector<uint8_t> pixels(3 * 480);
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 3; ++c)
            pixels[r * 3 + c] = static_cast<uint8_t>(r);
    std::vector<uint8_t> squeezed = pixels;
    const HighlightArea ntsc = HighlightImage::letterbox(wide, true, squeezed);
    EXPECT_EQ(ntsc.x, 16);
    EXPECT_EQ(ntsc.y, 60);
    EXPECT_EQ(ntsc.width, 3);
    EXPECT_EQ(ntsc.height, 360);
    ASSERT_EQ(squeezed.size(), 3u * 360);
    for (int b = 0; b < 360; ++b)
        ASSERT_EQ(squeezed[b * 3 + 2], static_cast<uint8_t>(4 * b / 3)) << "row " << b;

    std::vector<uint8_t> one(3 * 101);
    const HighlightArea pal = HighlightImage::letterbox({0, 101, 3, 101}, false, one);
    EXPECT_EQ(pal.y, 101 * 3 / 4 + 72);
    EXPECT_EQ(pal.height, 75);
}

TEST(HighlightImage, PaletteConvertsToYCrCbWithMissingEntriesZero) {
    struct Case {
        HighlightColour colour;
        uint32_t yuv;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0x00007F7F}, {{1, 1, 1}, 0x00FE7F7F}, // 0.299 + 0.587 + 0.114 falls just short of 1
        {{1, 0, 0}, 0x004CFF54}, {{0, 1, 0}, 0x0095142B}, {{0, 0, 1}, 0x001D6AFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HighlightImage::rgb2yuv(c.colour), c.yuv)
            << c.colour.red << "," << c.colour.green << "," << c.colour.blue;

    std::array<std::optional<HighlightColour>, 16> table;
    table[3] = HighlightColour{1, 0, 0};
    table[4] = HighlightColour{1, 1, 1};
    const auto palette = HighlightImage::palette(table);
    EXPECT_EQ(palette[3], 0x004CFF54u);
    EXPECT_EQ(palette[4], 0x00FE7F7Fu);
    EXPECT_EQ(palette[5], 0u);
    EXPECT_EQ(palette[0], 0u);
}

} // namespace
