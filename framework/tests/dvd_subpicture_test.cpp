#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "dvd.h"
#include "engine_fixtures.h"
#include "file_fixture.h"
#include "highlight_image.h"
#include "subpicture_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An engine whose title set 1 has a menu VOB (any file: only its size matters here) in the given
// format, and title set 2 a title VOB only.
class MenuSubPictureTest : public testing::Test {
protected:
    void build(MovieFormat format) {
        writeFileBytes(folder.path("menu.vob"), Bytes(4096, 0));
        auto menu = fileFor(folder.path("menu.vob"));
        dvd.addMenuVOB(1, menu, format, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3, kMovieSampleRate48k);
        auto title = fileFor(folder.path("menu.vob"));
        dvd.addTitleVOB(2, 1, title, format, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3,
                        kMovieSampleRate48k);
    }
    VOBFile& menu() { return dvd.videoTitleSets[0].vobs[0]; }

    TempFolder folder;
    DVD dvd{nullptr};
    // A 720 x 480 highlight: a red frame with a green inside over rows 40 to 439.
    Bytes rgba = [] {
        Bytes pixels(720 * 480 * 4, 0);
        for (int y = 40; y < 440; ++y)
            for (int x = 100; x < 300; ++x) {
                uint8_t* p = &pixels[(static_cast<size_t>(y) * 720 + x) * 4];
                const bool edge = x < 104 || x >= 296 || y < 44 || y >= 436;
                p[0] = edge ? 255 : 0;
                p[1] = edge ? 0 : 255;
                p[3] = 255;
            }
        return pixels;
    }();
    HighlightImage image{rgba.data(), 720, 480, 720 * 4};
    std::array<double, 16> alphas = [] {
        std::array<double, 16> a{};
        a[3] = a[6] = a[9] = 1.0;
        a[4] = 0.5;
        return a;
    }();
};

TEST_F(MenuSubPictureTest, HighlightBecomesAWideAndALetterboxStream) {
    struct Case {
        const char* name;
        MovieFormat format;
        double x, y, w, h;
        HighlightArea wide, letterbox;
    };
    const Case cases[] = {
        {"the full frame height squeezes to 360 lines at 60",
         kMovieFormatNTSC,
         0,
         0,
         720,
         480,
         {0, 0, 720, 480},
         {0, 60, 720, 360}},
        {"a rectangle grown past the frame is cut to it",
         kMovieFormatNTSC,
         -15,
         25.9,
         750,
         500,
         {0, 25, 720, 455},
         {0, 25 * 3 / 4 + 60, 720, 455 * 3 / 4}},
        {"PAL letterbox sits 72 lines down",
         kMovieFormatPAL,
         85,
         25,
         330,
         430,
         {85, 25, 330, 430},
         {85, 25 * 3 / 4 + 72, 330, 430 * 3 / 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvd.videoTitleSets.clear();
        build(c.format);
        HighlightColours colours;
        colours[3] = HighlightColour{1, 0, 0};
        colours[9] = HighlightColour{0, 0, 1};
        dvd.addMenuSubPicture(1, image, c.x, c.y, c.w, c.h, colours, alphas.data());
        ASSERT_EQ(menu().subPictures.size(), 2u);
        const HighlightArea expected[2] = {c.wide, c.letterbox};
        uint32_t sectors = 0;
        for (int stream = 0; stream < 2; ++stream) {
            const SubPicture& p = menu().subPictures[stream];
            SCOPED_TRACE("stream " + std::to_string(stream));
            EXPECT_EQ(p.x, expected[stream].x);
            EXPECT_EQ(p.y, expected[stream].y);
            EXPECT_EQ(p.width, expected[stream].width);
            EXPECT_EQ(p.height, expected[stream].height);
            EXPECT_EQ(p.colours[3], HighlightImage::rgb2yuv({1, 0, 0}));
            EXPECT_EQ(p.colours[9], HighlightImage::rgb2yuv({0, 0, 1}));
            EXPECT_EQ(p.colours[5], 0u) << "a missing palette entry is 0";
            EXPECT_EQ(p.alphas[4], 0.5);
            EXPECT_EQ(p.attribute, 0u);
            EXPECT_EQ(p.sectorCount, SubPictureEncoder::packCount(p.length));
            // The unit's control sequence shows it where the record says.
            const uint8_t* area = p.unit + (p.unit[2] << 8 | p.unit[3]) + 12;
            EXPECT_EQ(area[0] << 4 | area[1] >> 4, p.x);
            EXPECT_EQ(((area[3] << 4 | area[4] >> 4) & 0xFFF), p.y);
            EXPECT_EQ(((area[4] & 0xF) << 8 | area[5]), p.y + p.height - 1);
            sectors += p.sectorCount;
        }
        EXPECT_EQ(menu().size, 4096 + 2048ull * sectors);
    }
}

TEST_F(MenuSubPictureTest, SolidFormIsOnePictureOfValueThree) {
    build(kMovieFormatNTSC);
    HighlightColours colours;
    colours[0] = HighlightColour{1, 1, 1};
    dvd.addMenuSubPicture(1, 10, 20, 200, 100, colours, alphas.data());
    ASSERT_EQ(menu().subPictures.size(), 1u);
    const SubPicture& p = menu().subPictures[0];
    EXPECT_EQ(p.width, 200);
    EXPECT_EQ(p.height, 100);
    EXPECT_EQ(p.length, 4u + 2 * 100 + 24);
    EXPECT_EQ(p.sectorCount, 1u);
    EXPECT_EQ(p.colours[0], HighlightImage::rgb2yuv({1, 1, 1}));
    EXPECT_EQ(menu().size, 4096u + 2048);
}

TEST_F(MenuSubPictureTest, RefusedHighlightsLeaveTheMenuAsItWas) {
    build(kMovieFormatNTSC);
    // Every pixel differs from its neighbours over the whole frame: far beyond one unit.
    Bytes busy(720 * 480 * 4, 255);
    for (size_t i = 0; i < busy.size(); i += 4) {
        const size_t pixel = i / 4;
        busy[i] = (pixel + pixel / 720) % 2 ? 255 : 0; // red and green in turn
        busy[i + 1] = (pixel + pixel / 720) % 2 ? 0 : 255;
    }
    const HighlightImage detailed(busy.data(), 720, 480, 720 * 4);
    const HighlightColours colours;
    struct Case {
        const char* name;
        std::function<void()> add;
        std::string message;
    };
    const Case cases[] = {
        {"too detailed", [&] { dvd.addMenuSubPicture(1, detailed, 0, 0, 720, 480, colours, alphas.data()); },
         "Highlight too detailed: its sub-picture unit does not fit in 10240 bytes"},
        {"outside the picture",
         [&] { dvd.addMenuSubPicture(1, image, 730, 0, 40, 40, colours, alphas.data()); },
         "Highlight rectangle 730.0,0.0 size 40.0x40.0 lies outside the picture"},
        {"no menu VOB", [&] { dvd.addMenuSubPicture(2, image, 0, 0, 720, 480, colours, alphas.data()); },
         "Title set 2 has no menu VOB to carry a sub-picture"},
        {"no such title set", [&] { dvd.addMenuSubPicture(3, 0, 0, 10, 10, colours, alphas.data()); },
         "Title set 3 has no menu VOB to carry a sub-picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf(c.add), c.message);
        EXPECT_TRUE(menu().subPictures.empty());
        EXPECT_EQ(menu().size, 4096u);
    }
}

} // namespace
