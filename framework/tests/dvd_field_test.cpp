#include <gtest/gtest.h>

#include "dvd_field.h"
#include "jx.h"

namespace {

DVDFieldDesc sampleTable() {
    DVDFieldDesc root = DVDFieldDesc::fieldsField("root", "Root");
    DVDFieldDesc mat = DVDFieldDesc::fieldsField("vmgm_mat", "Header");
    mat.addIntField("sector_vmg_ptt_srpt", "Pointer", 4)->defaultValue = 7;
    mat.addStringField("id", "Identifier", 12)->defaultString = "DVDVIDEO-VMG";
    root.addField(mat);
    root.addIntField("num", "Count", 2)->marker = true;
    DVDFieldDesc element = DVDFieldDesc::fieldsField("entry", "Entry");
    element.addIntField("a", "A", 1)->defaultValue = 5;
    root.addArrayField("fixed", "Three groups", 3, element);
    root.addArrayField("counted", "Counted", ArraySize("num"), element);
    root.addIntField("dotted.name", "A name with a dot", 1)->defaultValue = 9;
    return root;
}

TEST(DVDField, FullValuesFillFixedArraysAndResetRestoresDefaults) {
    DVDField v(sampleTable(), true);
    ASSERT_EQ(v.getFieldCount(), 5);
    EXPECT_EQ(v.getNamedArrayCount("fixed"), 3);
    EXPECT_EQ(v.getNamedArrayValue("fixed", 2)->getNamedInt("a"), 5);
    EXPECT_EQ(v.getNamedArrayCount("counted"), 0);

    v.getNamedValue("counted")->appendElement()->setNamedInt("a", 1);
    v.getNamedValue("counted")->appendElement();
    v.setNamedInt("vmgm_mat.sector_vmg_ptt_srpt", 42);
    v.setNamedString("vmgm_mat.id", "changed");
    v.getNamedValue("num")->filePosition = 30;
    EXPECT_EQ(v.getNamedArrayCount("counted"), 2);
    EXPECT_EQ(v.getNamedInt("vmgm_mat.sector_vmg_ptt_srpt"), 42);

    v.resetFull();
    EXPECT_EQ(v.getNamedArrayCount("counted"), 0);
    EXPECT_EQ(v.getNamedInt("vmgm_mat.sector_vmg_ptt_srpt"), 7);
    EXPECT_EQ(v.getNamedString("vmgm_mat.id"), "DVDVIDEO-VMG");
    EXPECT_EQ(v.getNamedValue("num")->filePosition, 0);
    EXPECT_EQ(v.getFieldCount(), 5);
}

TEST(DVDField, CopiesAreDeep) {
    DVDField a(sampleTable(), true);
    DVDField b = a;
    b.setNamedInt("vmgm_mat.sector_vmg_ptt_srpt", 1);
    b.desc.children[0].name = "renamed";
    EXPECT_EQ(a.getNamedInt("vmgm_mat.sector_vmg_ptt_srpt"), 7);
    EXPECT_EQ(a.desc.children[0].name, "vmgm_mat");
}

TEST(DVDField, PathLookups) {
    DVDField v(sampleTable(), true);
    // The part before the dot names nothing, so the whole name is looked up.
    EXPECT_EQ(v.getNamedInt("dotted.name"), 9);
    EXPECT_EQ(v.getNamedValue("vmgm_mat.missing"), nullptr);
    EXPECT_EQ(v.getNamedValue(".num"), nullptr);
    // Paths pass through groups only.
    EXPECT_EQ(v.getNamedValue("num")->getNamedValue("x"), nullptr);
    EXPECT_EQ(v.getNamedValue("fixed")->getNamedValue("entry"), nullptr);
    // A group child has no array count, but its children are reachable by index.
    EXPECT_EQ(v.getNamedArrayCount("vmgm_mat"), 0);
    EXPECT_EQ(v.getNamedArrayValue("vmgm_mat", 0)->desc.name, "sector_vmg_ptt_srpt");
    EXPECT_EQ(v.getNamedArrayValue("vmgm_mat", 2), nullptr);
    EXPECT_EQ(v.getNamedArrayValue("vmgm_mat", -1), nullptr);
    EXPECT_EQ(v.getNamedArrayValue("nothing", 0), nullptr);
    EXPECT_EQ(v.getNamedInt("nothing"), 0);
    EXPECT_EQ(v.getNamedString("nothing"), "");
}

TEST(DVDField, SettersThrowOnUnknownPathsAndChangeNothing) {
    DVDField v(sampleTable(), true);
    DVDField before = v;
    try {
        v.setNamedInt("vmgm_mat.nope", 3);
        FAIL();
    } catch (const JXException& e) {
        EXPECT_STREQ(e.message, "Field vmgm_mat.nope not found");
    }
    EXPECT_THROW(v.setNamedString("zzz", "x"), JXException);
    EXPECT_EQ(v.getNamedInt("vmgm_mat.sector_vmg_ptt_srpt"),
              before.getNamedInt("vmgm_mat.sector_vmg_ptt_srpt"));
    EXPECT_EQ(v.getFieldCount(), before.getFieldCount());
}

TEST(DVDFieldDesc, RulesAreRecordedOnlyForNamedChildrenWithAPlacement) {
    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
    g.addIntField("none", "", 4, DVDOffset("t", OffsetNone, false));
    g.addPaddingField(4, DVDOffset("t", OffsetSector, false));
    g.addIntField("x", "", 4, DVDOffset("first", OffsetSector, false));
    g.addIntField("x", "", 4, DVDOffset("second", "base", OffsetByte, true));
    EXPECT_EQ(g.offsets.size(), 1u);
    EXPECT_FALSE(g.hasOffset("none"));
    DVDOffset rule = g.getOffset("x");
    EXPECT_EQ(rule.target, "second");
    EXPECT_EQ(rule.base, "base");
    EXPECT_EQ(rule.type, OffsetByte);
    EXPECT_TRUE(rule.returnOnFinish);
    DVDOffset missing = g.getOffset("none");
    EXPECT_EQ(missing.type, OffsetNone);
    EXPECT_TRUE(missing.target.empty());
    EXPECT_FALSE(missing.returnOnFinish);
    EXPECT_EQ(g.getFieldCount(), 4);
}

TEST(DVDField, LastByteAndSectorSize) {
    DVDField i(DVDFieldDesc::intField("i", "", 4), true);
    i.filePosition = 10;
    EXPECT_EQ(i.getLastByte(), 13);
    DVDField empty(DVDFieldDesc::fieldsField("g", ""), true);
    EXPECT_EQ(empty.getLastByte(), 0);

    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
    g.addIntField("a", "", 1);
    g.addStringField("s", "", 8);
    DVDField v(g, true);
    EXPECT_EQ(v.getLastByte(), 7); // the string at 0 ends at 7
    v.children[0].filePosition = 2047;
    EXPECT_EQ(v.getLastByte(), 2047); // the largest end over the children
    v.children[1].filePosition = 2040;
    EXPECT_EQ(v.getLastByte(), 2047);
    EXPECT_EQ(v.sectorSize(), 1);
    v.children[1].filePosition = 2041;
    EXPECT_EQ(v.getLastByte(), 2048);
    EXPECT_EQ(v.sectorSize(), 2);
}

TEST(Split, Pieces) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},      {"a", {"a"}},      {"a,b", {"a", "b"}}, {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}}, {",a", {"", "a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(c.text, ','), c.pieces) << c.text;
    std::vector<std::string> out{"keep"};
    split("x,y", ',', out);
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "x", "y"}));
}

} // namespace
