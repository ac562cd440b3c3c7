// Highlight sub-pictures: the encoded units a menu VOB carries (SubPicture), their attachment to
// the VOB (VOBFile::addPicture), and the engine's preparation of the application's highlight
// image into a wide and a letterbox unit (DVD::addMenuSubPicture).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dvd.h"
#include "highlight_image.h"
#include "jx.h"
#include "subpicture_encoder.h"

namespace {

constexpr const char* kNoMenu = "Title set %d has no menu VOB to carry a sub-picture";

void setRecord(SubPicture& picture, int x, int y, int width, int height, const uint32_t* colours,
               const double* alphas) {
    picture.x = x;
    picture.y = y;
    picture.width = width;
    picture.height = height;
    std::copy_n(colours, SubPicture::kPaletteSize, picture.colours);
    std::copy_n(alphas, SubPicture::kPaletteSize, picture.alphas);
    picture.attribute = 0;
}

void finishRecord(SubPicture& picture, uint32_t length) {
    picture.length = length;
    picture.sectorCount = SubPictureEncoder::packCount(length);
}

} // namespace

void SubPicture::create(int x_, int y_, int width_, int height_, const uint8_t* pixels,
                        const uint32_t colours_[kPaletteSize], const double alphas_[kPaletteSize]) {
    setRecord(*this, x_, y_, width_, height_, colours_, alphas_);
    finishRecord(*this, SubPictureEncoder::encode(unit, kUnitSize, x_, y_, width_, height_, pixels,
                                                  SubPictureEncoder::kPaletteWord,
                                                  SubPictureEncoder::contrastWord(alphas)));
}

void SubPicture::create(int x_, int y_, int width_, int height_, const uint32_t colours_[kPaletteSize],
                        const double alphas_[kPaletteSize]) {
    setRecord(*this, x_, y_, width_, height_, colours_, alphas_);
    // Every pixel 3, shown with palette entry 0 and contrast 0 until a button colours it.
    finishRecord(*this, SubPictureEncoder::encode(unit, kUnitSize, x_, y_, width_, height_, nullptr, 0, 0));
}

int SubPicture::writeValue(JXWriter& writer, int value, int runLength) {
    return SubPictureEncoder::writeValue(writer, value, runLength);
}

namespace {

// Appends a zeroed record, lets encode fill it, and takes it back out when encoding fails, so a
// refused picture leaves the VOB as it was.
template <typename Encode> SubPicture& appendPicture(VOBFile& vob, Encode&& encode) {
    vob.subPictures.emplace_back();
    SubPicture& picture = vob.subPictures.back();
    try {
        encode(picture);
    } catch (...) {
        vob.subPictures.pop_back();
        throw;
    }
    vob.size += uint64_t{DVD::kSectorSize} * picture.sectorCount;
    return picture;
}

} // namespace

SubPicture& VOBFile::addPicture(int x, int y, int width, int height, const uint8_t* pixels,
                                const uint32_t colours[SubPicture::kPaletteSize],
                                const double alphas[SubPicture::kPaletteSize]) {
    return appendPicture(*this,
                         [&](SubPicture& p) { p.create(x, y, width, height, pixels, colours, alphas); });
}

SubPicture& VOBFile::addPicture(int x, int y, int width, int height,
                                const uint32_t colours[SubPicture::kPaletteSize],
                                const double alphas[SubPicture::kPaletteSize]) {
    return appendPicture(*this, [&](SubPicture& p) { p.create(x, y, width, height, colours, alphas); });
}

namespace {

VOBFile& menuVOBForPicture(std::vector<VideoTitleSet>& sets, int vts) {
    VOBFile* menu = vts >= 1 && static_cast<size_t>(vts) <= sets.size() ? sets[vts - 1].menuVOB() : nullptr;
    if (!menu) {
        char text[JXException::kMessageSize];
        std::snprintf(text, sizeof text, kNoMenu, vts);
        throw JXException(text);
    }
    return *menu;
}

} // namespace

void DVD::addMenuSubPicture(int vts, const HighlightImage& image, double x, double y, double width,
                            double height, const HighlightColours& colours,
                            const double alphas[SubPicture::kPaletteSize]) {
    VOBFile& menu = menuVOBForPicture(videoTitleSets, vts);
    const bool ntsc = menusAreNTSC();
    const auto palette = HighlightImage::palette(colours);
    const HighlightArea wide = image.clampedArea(
        x, y, width, height, ntsc ? HighlightImage::kFrameHeightNTSC : HighlightImage::kFrameHeightPAL);
    std::vector<uint8_t> pixels = image.pixelValues(wide);

    // Stream 0 shows on a wide display, stream 1 on a 4:3 display in letterbox.
    const uint64_t sizeBefore = menu.size;
    menu.addPicture(wide.x, wide.y, wide.width, wide.height, pixels.data(), palette.data(), alphas);
    const HighlightArea squeezed = HighlightImage::letterbox(wide, ntsc, pixels);
    try {
        menu.addPicture(squeezed.x, squeezed.y, squeezed.width, squeezed.height, pixels.data(),
                        palette.data(), alphas);
    } catch (...) {
        // Both streams or neither: the navigation packs assume the pair.
        menu.subPictures.pop_back();
        menu.size = sizeBefore;
        throw;
    }
}

void DVD::addMenuSubPicture(int vts, double x, double y, double width, double height,
                            const HighlightColours& colours, const double alphas[SubPicture::kPaletteSize]) {
    VOBFile& menu = menuVOBForPicture(videoTitleSets, vts);
    const auto palette = HighlightImage::palette(colours);
    menu.addPicture(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                    static_cast<int>(height), palette.data(), alphas);
}
