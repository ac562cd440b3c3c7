#include <gtest/gtest.h>

#include "dvd_button.h"
#include "dvd_field.h"

namespace {

TEST(Dump, LinesPerShownField) {
    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "Group");
    g.addIntField("num_titles", "Number", 2)->defaultValue = 3;
    g.addIntField("", "Unnamed", 2);
    g.addPaddingField(4);
    g.addStringField("id", "", 8)->defaultString = "DVDVIDEO";
    g.addArrayField("list", "", 2, DVDFieldDesc::intField("e", "", 1));
    DVDField v(g, true);
    v.children[0].filePosition = 8;
    v.children[3].filePosition = 16;
    v.children[4].filePosition = 24;
    v.children[4].children[0].filePosition = 24;
    v.children[4].children[1].filePosition = 25;
    EXPECT_EQ(v.dump(), "00000:g = FIELD\n"
                        "00008:    num_titles = 3 (0x3)\n"
                        "00016:    id = DVDVIDEO\n"
                        "00024:    list = ARRAY (2)\n"
                        "00024:        e = 0 (0x0)\n"
                        "00025:        e = 0 (0x0)");
    EXPECT_EQ(v.children[1].dump(), "");
    EXPECT_EQ(v.children[2].dump(), "");
}

TEST(Dump, FormattedValues) {
    struct Case {
        const char* name;
        uint64_t value;
        const char* start;
    } cases[] = {
        {"video_attr_title", 0x4000, "00000:video_attr_title = 0x4000 (Mpeg-2, NTSC, 4:3"},
        {"playback_time", 0x000001D4, "00000:playback_time = 0x1D4 ("},
        {"command", 0x71010000000F0002ull, "00000:command = "},
        {"commands", 7, "00000:commands = 7 (0x7)"},
    };
    for (const Case& c : cases) {
        DVDFieldDesc d = DVDFieldDesc::intField(c.name, "", 8);
        d.defaultValue = c.value;
        std::string text = DVDField(d, true).dump();
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    }
}

TEST(Dump, AButtonGroupIsOneLine) {
    DVDButton b{};
    b.colour = 1;
    b.x0 = 100;
    b.x1 = 300;
    b.y0 = 50;
    b.y1 = 120;
    b.up = 1;
    b.down = 2;
    b.left = 3;
    b.right = 4;
    DVDField field = b.toField(true, 0);
    ASSERT_EQ(field.desc.name, "button");
    EXPECT_EQ(field.dump(), "00000:button = Button: POS(100,300,50,120) COLOUR(1) Joins(1,2,3,4)");
}

} // namespace
