#include <gtest/gtest.h>

#include <vector>

#include "datawriter.h"
#include "dvd_button.h"
#include "dvd_field_io.h"

namespace {

DVDButton exampleButton() {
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
    return b;
}

std::vector<uint8_t> entryBytes(DVDField field) {
    DVDFieldIO io;
    EXPECT_EQ(io.setOffsets(field, 0), 18);
    std::vector<uint8_t> bytes(18, 0);
    JXWriter writer(bytes.data());
    io.writeField(writer, field);
    return bytes;
}

TEST(DVDButton, EntryBytes) {
    DVDButton b = exampleButton();
    EXPECT_EQ(entryBytes(b.toField(true, 0)),
              (std::vector<uint8_t>{0x46, 0x41, 0x2C, 0x03, 0x20, 0x78, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    b.command = ~uint64_t{0};
    b.autoAction = true;
    std::vector<uint8_t> full = entryBytes(b.toField(false, 0));
    EXPECT_EQ(full[3], 0x43); // auto-action mode 1 in bits 23-22
    EXPECT_EQ(std::vector<uint8_t>(full.begin() + 10, full.end()), std::vector<uint8_t>(8, 0xFF));
    // A zeroed button in letterbox still moves its edges down to the picture's top, line 60.
    std::vector<uint8_t> letterbox(18, 0);
    letterbox[3] = 0x03;
    letterbox[4] = 0xC0;
    letterbox[5] = 0x3C;
    EXPECT_EQ(entryBytes(DVDButton{}.toField(true, 1)), letterbox);
}

TEST(DVDButton, LetterboxMovesOnlyTheEdgesInMode1) {
    struct Case {
        bool ntsc;
        int mode;
        uint64_t position;
    } cases[] = {
        {true, 0, 0x46412C032078},  {false, 0, 0x46412C032078}, {true, 1, 0x46412C061096},
        {false, 1, 0x46412C06D0A2}, {true, 2, 0x46412C032078},  {false, -1, 0x46412C032078},
    };
    for (const Case& c : cases) {
        DVDField f = exampleButton().toField(c.ntsc, c.mode);
        EXPECT_EQ(static_cast<uint64_t>(f.getNamedInt("position")), c.position) << c.ntsc << " " << c.mode;
        EXPECT_EQ(f.getNamedInt("right"), 4);
    }
    // The remap truncates: 100 and 101 both land on 75 + 60.
    DVDButton b{};
    b.y0 = 100;
    b.y1 = 101;
    DVDButton back{};
    back.fromField(b.toField(true, 1));
    EXPECT_EQ(back.y0, 135u);
    EXPECT_EQ(back.y1, 135u);
}

TEST(DVDButton, ReadsBackWhatWasWritten) {
    DVDButton b = exampleButton();
    b.command = 0x3002000000010000;
    b.autoAction = true;
    DVDButton back{};
    back.fromField(b.toField(true, 0));
    EXPECT_EQ(back.toString(), "POS(100,300,50,120) COLOUR(1) Joins(1,2,3,4)");
    EXPECT_EQ(back.command, b.command);
    EXPECT_TRUE(back.autoAction);
    EXPECT_EQ(DVDButton{}.toString(), "POS(0,0,0,0) COLOUR(0) Joins(0,0,0,0)");

    // Values wider than their bits keep only their low bits.
    b.x0 = 1024;
    b.x1 = 1023 + 2048;
    b.colour = 5;
    back.fromField(b.toField(true, 0));
    EXPECT_EQ(back.x0, 0u);
    EXPECT_EQ(back.x1, 1023u);
    EXPECT_EQ(back.colour, 1u);
}

TEST(DVDButton, ReadingIgnoresReservedBitsAndUnknownModes) {
    struct Case {
        uint64_t position;
        bool autoAction;
    } cases[] = {
        {uint64_t{1} << 22, true},
        {uint64_t{2} << 22, false},
        {uint64_t{3} << 22, false},
        {uint64_t{3} << 34 | uint64_t{3} << 10, false}, // reserved bits
    };
    for (const Case& c : cases) {
        DVDButton b = exampleButton();
        DVDField f = b.toField(true, 0);
        f.setNamedInt("position", static_cast<uint64_t>(f.getNamedInt("position")) | c.position);
        DVDButton back{};
        back.fromField(f);
        EXPECT_EQ(back.autoAction, c.autoAction) << std::hex << c.position;
        EXPECT_EQ(back.toString(), "POS(100,300,50,120) COLOUR(1) Joins(1,2,3,4)");
    }
}

TEST(DVDButton, MissingChildrenReadAsZero) {
    DVDFieldDesc d = DVDFieldDesc::fieldsField("button", "Button");
    d.addIntField("up", "", 1);
    d.addIntField("command", "", 8);
    DVDField f(d, true);
    f.setNamedInt("up", 0x1FF); // only the low byte counts
    f.setNamedInt("command", 42);
    DVDButton b = exampleButton();
    b.autoAction = true;
    b.fromField(f);
    EXPECT_EQ(b.toString(), "POS(0,0,0,0) COLOUR(0) Joins(255,0,0,0)");
    EXPECT_EQ(b.command, 42u);
    EXPECT_FALSE(b.autoAction);
}

TEST(DVDButton, Description) {
    DVDFieldDesc d = DVDFieldDesc::intField("old", "", 4);
    createButton(d);
    EXPECT_EQ(d.kind, Fields);
    EXPECT_EQ(d.name, "button");
    EXPECT_EQ(d.description, "Button");
    ASSERT_EQ(d.getFieldCount(), 6);
    const char* names[] = {"position", "up", "down", "left", "right", "command"};
    const char* texts[] = {"Position Info", "AJBTN_POSI_UP", "AJBTN_POSI_DN",
                           "AJBTN_POSI_LT", "AJBTN_POSI_RT", "command"};
    const int sizes[] = {6, 1, 1, 1, 1, 8};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d.children[i].name, names[i]);
        EXPECT_EQ(d.children[i].description, texts[i]);
        EXPECT_EQ(d.children[i].size, sizes[i]);
    }
    EXPECT_TRUE(d.offsets.empty());
}

} // namespace
