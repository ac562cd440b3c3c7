#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "datawriter.h"
#include "dvd_field_io.h"
#include "filemanager.h"
#include "jx.h"

namespace {

DVDFieldIO io;

TEST(Layout, FieldsFollowOneAnother) {
    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
    g.addIntField("a", "", 2);
    g.addPaddingField(2);
    g.addStringField("s", "", 12);
    DVDField v(g, true);
    EXPECT_EQ(io.setOffsets(v, 0), 16);
    EXPECT_EQ(v.children[1].filePosition, 2);
    EXPECT_EQ(v.children[2].filePosition, 4);
}

TEST(Layout, SectorPointerAlwaysTakesTheNextSector) {
    struct Case {
        int before;
        int start;
        int sector;
    } cases[] = {{4095, 4096, 2}, {4096, 6144, 3}, {0, 2048, 1}};
    for (const Case& c : cases) {
        DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
        g.addIntField("ptr", "", 4);
        if (c.before > 4) g.addPaddingField(c.before - 4);
        DVDFieldDesc table = DVDFieldDesc::fieldsField("table", "");
        table.addIntField("x", "", 4);
        g.addField(table, DVDOffset("ptr", OffsetSector, false));
        g.addIntField("after", "", 1);
        DVDField v(g, true);
        int end = io.setOffsets(v, 0);
        EXPECT_EQ(v.children.back().filePosition, c.start + 4) << c.before;
        EXPECT_EQ(v.getNamedInt("ptr"), c.sector) << c.before;
        EXPECT_EQ(end, c.start + 5);
    }
}

TEST(Layout, CountsFormulasAlignmentAndReturnOnFinish) {
    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
    g.addIntField("count", "", 2);
    g.addIntField("plain", "", 2);
    DVDFieldDesc element = DVDFieldDesc::intField("e", "", 2);
    g.addArrayField("formula", "", ArraySize("count", 4, 4), element);
    g.addArrayField("counted", "", ArraySize("plain"), element);
    ArraySize aligned("plain2");
    aligned.alignment = 4;
    g.addIntField("plain2", "", 1);
    g.addArrayField("aligned", "", aligned, DVDFieldDesc::intField("b", "", 1));
    DVDFieldDesc far = DVDFieldDesc::fieldsField("far", "");
    far.addIntField("z", "", 4);
    g.addField(far, DVDOffset("", OffsetByte, true));
    g.addIntField("next", "", 1);
    DVDField v(g, true);
    for (int i = 0; i < 3; ++i) {
        v.getNamedValue("formula")->appendElement();
        v.getNamedValue("counted")->appendElement();
    }
    v.getNamedValue("aligned")->appendElement();
    int end = io.setOffsets(v, 0);
    EXPECT_EQ(v.getNamedInt("count"), 16);
    EXPECT_EQ(v.getNamedInt("plain"), 3);
    // 2+2+6+6 = 16, plain2 at 16, one element at 17 -> 18 rounds up to 20.
    EXPECT_EQ(v.getNamedValue("far")->filePosition, 1024);
    EXPECT_EQ(v.getNamedValue("next")->filePosition, 20);
    EXPECT_EQ(end, 21);
}

TEST(Layout, DeferredChildrenGoAfterTheGroupOfTheirMarker) {
    // A unit: marker "num", entries with an offset each, chains placed after the unit's contents.
    DVDFieldDesc unit = DVDFieldDesc::fieldsField("unit", "");
    unit.addIntField("num", "", 2)->marker = true;
    unit.addIntField("last_byte", "", 4);
    DVDFieldDesc entry = DVDFieldDesc::fieldsField("entry", "");
    entry.addIntField("off", "", 4);
    DVDFieldDesc chain = DVDFieldDesc::fieldsField("chain", "");
    chain.addIntField("c", "", 4);
    chain.addIntField("last_byte", "", 2);
    entry.addField(chain, DVDOffset("off", "num", OffsetByte, true));
    DVDFieldDesc empty =
        DVDFieldDesc::arrayField("empty", "", ArraySize("n"), DVDFieldDesc::intField("x", "", 1));
    entry.addIntField("n", "", 1);
    entry.addIntField("off2", "", 4);
    entry.addField(empty, DVDOffset("off2", "num", OffsetByte, true));
    unit.addArrayField("entries", "", ArraySize("num"), entry);
    DVDField v(unit, true);
    v.getNamedValue("entries")->appendElement();
    v.getNamedValue("entries")->appendElement();
    int end = io.setOffsets(v, 0);
    io.setLastBytes(v);
    // Header 6 bytes, entries 2 x 9 bytes -> 24; chains of 6 bytes at 24 and 30.
    DVDField* e0 = v.getNamedArrayValue("entries", 0);
    DVDField* e1 = v.getNamedArrayValue("entries", 1);
    EXPECT_EQ(e0->getNamedInt("off"), 24);
    EXPECT_EQ(e1->getNamedInt("off"), 30);
    EXPECT_EQ(e0->getNamedValue("chain")->filePosition, 24);
    EXPECT_EQ(e0->getNamedInt("off2"), 0);
    EXPECT_EQ(end, 36);
    EXPECT_EQ(v.getNamedInt("num"), 2);
    EXPECT_EQ(v.getNamedInt("last_byte"), 35);
    EXPECT_EQ(e1->getNamedValue("chain")->getNamedInt("last_byte"), 5);
}

TEST(Layout, UnresolvableAndInvalidTreesThrow) {
    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
    g.addArrayField("a", "", ArraySize("missing"), DVDFieldDesc::intField("e", "", 1));
    DVDField v(g, true);
    try {
        io.setOffsets(v, 0);
        FAIL();
    } catch (const JXException& e) {
        EXPECT_STREQ(e.message, "Unable to find size field");
    }

    DVDFieldDesc noBase = DVDFieldDesc::fieldsField("g", "");
    noBase.addIntField("off", "", 4);
    noBase.addIntField("x", "", 4, DVDOffset("off", "nomarker", OffsetByte, true));
    DVDField nb(noBase, true);
    EXPECT_THROW(io.setOffsets(nb, 0), JXException);

    DVDFieldDesc small = DVDFieldDesc::fieldsField("g", "");
    small.addIntField("count", "", 1);
    small.addArrayField("a", "", ArraySize("count"), DVDFieldDesc::intField("e", "", 1));
    DVDField s(small, true);
    for (int i = 0; i < 256; ++i)
        s.getNamedValue("a")->appendElement();
    EXPECT_THROW(io.setOffsets(s, 0), JXException);
    s.getNamedValue("a")->children.pop_back();
    EXPECT_NO_THROW(io.setOffsets(s, 0));
    EXPECT_EQ(s.getNamedInt("count"), 255);
}

TEST(Writer, IntegersBigEndianStringsCutPaddingUntouched) {
    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
    g.addIntField("five", "", 5)->defaultValue = 1;
    g.addIntField("two", "", 2)->defaultValue = 0x123456;
    g.addPaddingField(1);
    g.addStringField("s", "", 4)->defaultString = "abcdef";
    DVDField v(g, true);
    io.setOffsets(v, 0);
    std::vector<uint8_t> buffer(12, 0xEE);
    JXWriter w(buffer.data());
    io.writeField(w, v);
    std::vector<uint8_t> expected{0, 0, 0, 0, 1, 0x34, 0x56, 0xEE, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), expected);
}

TEST(Writer, FilesAreWholeSectors) {
    auto dir = std::filesystem::temp_directory_path() / ("dvd_field_io_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    JXFileManagerStd manager(dir.c_str());
    struct Case {
        int lastByte;
        uintmax_t size;
    } cases[] = {{2047, 2048}, {2048, 4096}};
    for (const Case& c : cases) {
        DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
        g.addStringField("s", "", 12)->defaultString = "DVDVIDEO";
        g.addPaddingField(c.lastByte - 12 - 1);
        g.addIntField("end", "", 2)->defaultValue = 0x0102;
        DVDField v(g, true);
        io.setOffsets(v, 0);
        std::unique_ptr<JXFileDescImpl> file = manager.getFile("out.ifo");
        io.writeFieldToFile(v, file);
        std::ifstream in(dir / "out.ifo", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), std::string("DVDVIDEO\0\0\0\0", 12));
        EXPECT_EQ(bytes[c.lastByte - 1], 1);
        EXPECT_EQ(bytes[c.lastByte], 2);
    }
    std::filesystem::remove_all(dir);
}

TEST(Writer, AFailedFileWriteIsAnError) {
    JXFileManagerStd manager("/");
    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
    g.addIntField("x", "", 4);
    DVDField v(g, true);
    io.setOffsets(v, 0);
    std::unique_ptr<JXFileDescImpl> full = manager.getFile("/dev/full");
    EXPECT_THROW(io.writeFieldToFile(v, full), JXException);
    std::unique_ptr<JXFileDescImpl> missing = manager.getFile("/nonexistent-dir/x.ifo");
    EXPECT_THROW(io.writeFieldToFile(v, missing), JXStreamException);
}

} // namespace
