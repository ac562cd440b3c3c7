// The application's highlight image as the sub-picture encoder needs it: a view of RGBA8888
// pixels (not premultiplied) sorted into the four sub-picture pixel values, the area a button
// highlight may cover, the letterbox copy of it, and the palette conversion to Y'CrCb.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A colour with red, green and blue from 0 to 1.
struct HighlightColour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// The highlight palette as the application hands it over: entries 0 to 15, any of them missing.
using HighlightColours = std::array<std::optional<HighlightColour>, 16>;

// A rectangle of whole pixels of the DVD frame, origin top left.
struct HighlightArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class HighlightImage {
public:
    static constexpr int kFrameWidth = 720;
    static constexpr int kFrameHeightNTSC = 480;
    static constexpr int kFrameHeightPAL = 576;
    // The letterbox picture is the frame squeezed to 3/4 of its height, one eighth down.
    static constexpr int kLetterboxOffsetNTSC = 60;
    static constexpr int kLetterboxOffsetPAL = 72;
    static constexpr int kPaletteSize = 16;
    // Formatted with the rectangle as given.
    static constexpr const char* kOutside =
        "Highlight rectangle %.1f,%.1f size %.1fx%.1f lies outside the picture";
    static constexpr const char* kBadImage =
        "Highlight image of %dx%d with %d bytes a line is not a valid RGBA picture";

    // Pixel values of a sub-picture.
    static constexpr uint8_t kTransparent = 0;
    static constexpr uint8_t kGreen = 1;
    static constexpr uint8_t kBlack = 2;
    static constexpr uint8_t kRed = 3;

    // The pixels are not owned and must outlive the view; bytesPerLine covers at least width
    // pixels of 4 bytes (red, green, blue, alpha). Throws JXException (kBadImage) otherwise.
    HighlightImage(const uint8_t* rgba, int width, int height, int bytesPerLine);

    // The sub-picture value of one RGBA sample: transparent when alpha is 0; with red at most
    // 128, black when green is at most 128 too, else green; with more red, red when green or
    // blue is at most 128, else transparent.
    static uint8_t classify(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    uint8_t pixelValue(int x, int y) const;

    // The rectangle with its corner and size truncated to whole pixels, cut to the image and to
    // the 720 x frameHeight frame. Throws JXException (kOutside) when nothing is left.
    HighlightArea clampedArea(double x, double y, double width, double height, int frameHeight) const;
    // The values of the area's pixels, row by row.
    std::vector<uint8_t> pixelValues(const HighlightArea& area) const;

    // The letterbox form of a wide picture: rows squeezed to 3/4 (row b shows row 4b/3) in place
    // in pixels, and the area moved to y * 3/4 + 60 (NTSC) or + 72 (PAL).
    static HighlightArea letterbox(const HighlightArea& wide, bool ntsc, std::vector<uint8_t>& pixels);

    // 0x00YYCrCb of a colour, each component times 255 truncated.
    static uint32_t rgb2yuv(const HighlightColour& colour);
    // The 16 palette entries; a missing colour gives 0.
    static std::array<uint32_t, kPaletteSize> palette(const HighlightColours& colours);

    int width() const { return imageWidth; }
    int height() const { return imageHeight; }

private:
    const uint8_t* pixels;
    int imageWidth;
    int imageHeight;
    int bytesPerLine;
};
