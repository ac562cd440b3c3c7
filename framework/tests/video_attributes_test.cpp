#include <gtest/gtest.h>

#include "video_attributes.h"

namespace {

TEST(VideoAttributes, Text) {
    struct Case {
        unsigned word;
        const char* text;
    } cases[] = {
        {0x4000, "Mpeg-2, NTSC, 4:3, Pan, Auto Letterbox, cc1-1, cc2-1, 720x480 (720x576), Cropped, camera"},
        {0x5E00,
         "Mpeg-2, PAL, 16:9, No Pan, Auto Letterbox, cc1-1, cc2-1, 720x480 (720x576), Cropped, camera"},
        {0x0400, "Mpeg-1, NTSC, not specified, Pan, Auto Letterbox, cc1-1, cc2-1, 720x480 (720x576), "
                 "Cropped, camera"},
        {0x0808,
         "Mpeg-1, NTSC, reservced, Pan, Auto Letterbox, cc1-1, cc2-1, 704x480 (704x576), Cropped, camera"},
        {0x0010, "Mpeg-1, NTSC, 4:3, Pan, Auto Letterbox, cc1-1, cc2-1, 352x480 (352x576), Cropped, camera"},
        {0x0018, "Mpeg-1, NTSC, 4:3, Pan, Auto Letterbox, cc1-1, cc2-1, 352x240 (352x288), Cropped, camera"},
        {0xFFFF, "???, ???, 16:9, No Pan, No Auto Letterbox, cc1-0, cc2-0, ???, Full Screen, Film"},
        {0x14000, "Mpeg-2, NTSC, 4:3, Pan, Auto Letterbox, cc1-1, cc2-1, 720x480 (720x576), Cropped, camera"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoAttributes(c.word).toString(), c.text) << std::hex << c.word;
    EXPECT_EQ(VideoAttributes().toString(), VideoAttributes(0x5E00).toString());
}

TEST(VideoAttributes, WordSurvivesDecodingAndEncoding) {
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        unsigned expected = word & ~2u; // the reserved bit is always written 0
        ASSERT_EQ(VideoAttributes(word).getValue(), expected) << std::hex << word;
    }
    EXPECT_EQ(VideoAttributes(0x14000).getValue(), 0x4000u);
    EXPECT_EQ(VideoAttributes().getValue(), 0x5E00u);
}

TEST(VideoAttributes, FieldsOfAWord) {
    VideoAttributes a(0x4000);
    EXPECT_EQ(a.codingMode, 1);
    EXPECT_EQ(a.tvSystem, 0);
    EXPECT_TRUE(a.panScan);
    EXPECT_TRUE(a.autoLetterbox);
    VideoAttributes b(0x0285); // no pan-scan, cc1, letterboxed, film
    EXPECT_FALSE(b.panScan);
    EXPECT_TRUE(b.autoLetterbox);
    EXPECT_TRUE(b.cc1);
    EXPECT_FALSE(b.cc2);
    EXPECT_TRUE(b.letterboxed);
    EXPECT_TRUE(b.film);
}

} // namespace
