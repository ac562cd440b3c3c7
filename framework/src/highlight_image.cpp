#include "highlight_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "jx.h"

namespace {

constexpr uint8_t kHalf = 128;

unsigned byteOf(double component) {
    const double scaled = component * 255;
    if (!(scaled > 0)) return 0;
    return scaled >= 255 ? 255u : static_cast<unsigned>(scaled);
}

} // namespace

HighlightImage::HighlightImage(const uint8_t* rgba, int width, int height, int bytesPerLine_)
    : pixels(rgba), imageWidth(width), imageHeight(height), bytesPerLine(bytesPerLine_) {
    if (width < 0 || height < 0 || bytesPerLine_ / 4 < width || (!rgba && width > 0 && height > 0)) {
        char text[JXException::kMessageSize];
        std::snprintf(text, sizeof text, kBadImage, width, height, bytesPerLine_);
        throw JXException(text);
    }
}

uint8_t HighlightImage::classify(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if (alpha == 0) return kTransparent;
    if (red <= kHalf) return green <= kHalf ? kBlack : kGreen;
    return green <= kHalf || blue <= kHalf ? kRed : kTransparent;
}

uint8_t HighlightImage::pixelValue(int x, int y) const {
    const uint8_t* p = pixels + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
    return classify(p[0], p[1], p[2], p[3]);
}

HighlightArea HighlightImage::clampedArea(double x, double y, double width, double height,
                                          int frameHeight) const {
    // Truncated first, as whole pixels, then cut: a rectangle grown past the picture's edge
    // keeps its inner part.
    const auto whole = [](double v) {
        if (!std::isfinite(v)) return 0.0;
        return std::clamp(std::trunc(v), -1e9, 1e9);
    };
    const double left = whole(x), top = whole(y);
    const double right = left + whole(width), bottom = top + whole(height);
    const double maxRight = std::min(imageWidth, kFrameWidth);
    const double maxBottom = std::min(imageHeight, frameHeight);
    HighlightArea area;
    area.x = static_cast<int>(std::max(left, 0.0));
    area.y = static_cast<int>(std::max(top, 0.0));
    const double clampedRight = std::min(right, maxRight);
    const double clampedBottom = std::min(bottom, maxBottom);
    if (clampedRight <= area.x || clampedBottom <= area.y) {
        char text[JXException::kMessageSize];
        std::snprintf(text, sizeof text, kOutside, x, y, width, height);
        throw JXException(text);
    }
    area.width = static_cast<int>(clampedRight) - area.x;
    area.height = static_cast<int>(clampedBottom) - area.y;
    return area;
}

std::vector<uint8_t> HighlightImage::pixelValues(const HighlightArea& area) const {
    std::vector<uint8_t> values(static_cast<size_t>(area.width) * area.height);
    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column)
            values[static_cast<size_t>(row) * area.width + column] =
                pixelValue(area.x + column, area.y + row);
    return values;
}

HighlightArea HighlightImage::letterbox(const HighlightArea& wide, bool ntsc, std::vector<uint8_t>& pixels) {
    HighlightArea squeezed = wide;
    squeezed.height = std::max(1, wide.height * 3 / 4);
    squeezed.y = wide.y * 3 / 4 + (ntsc ? kLetterboxOffsetNTSC : kLetterboxOffsetPAL);
    // Row b comes from row 4b/3, never an earlier one, so the copy can run in place.
    const size_t width = static_cast<size_t>(wide.width);
    for (int b = 0; b < squeezed.height; ++b) {
        const int from = 4 * b / 3;
        std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(from * width), width,
                    pixels.begin() + static_cast<ptrdiff_t>(b * width));
    }
    pixels.resize(width * squeezed.height);
    return squeezed;
}

uint32_t HighlightImage::rgb2yuv(const HighlightColour& colour) {
    const double r = colour.red, g = colour.green, b = colour.blue;
    const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
    const double cr = (r - luma) / 0.701 * 0.5 + 0.5;
    const double cb = (b - luma) / 0.886 * 0.5 + 0.5;
    return byteOf(luma) << 16 | byteOf(cr) << 8 | byteOf(cb);
}

std::array<uint32_t, HighlightImage::kPaletteSize> HighlightImage::palette(const HighlightColours& colours) {
    std::array<uint32_t, kPaletteSize> entries{};
    for (int i = 0; i < kPaletteSize; ++i)
        if (colours[i]) entries[i] = rgb2yuv(*colours[i]);
    return entries;
}
