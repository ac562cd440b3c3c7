#include <gtest/gtest.h>

#include <vector>

#include "dataparser.h"
#include "datawriter.h"
#include "dvd_field_io.h"
#include "jx.h"
#include "loggers.h"

namespace {

DVDField read(DVDFieldIO& io, DVDFieldDesc& d, const std::vector<uint8_t>& bytes) {
    JXParser parser(bytes.data(), static_cast<int>(bytes.size()), nullptr);
    MarkerPositions markers;
    return io.readField(parser, d, nullptr, markers);
}

TEST(Reader, IntsPaddingAndStrings) {
    DVDFieldIO io;
    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
    g.addIntField("a", "", 2);
    g.addPaddingField(2);
    g.addIntField("b", "", 4);
    DVDField v = read(io, g, {0x00, 0x05, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00});
    EXPECT_EQ(v.getNamedInt("a"), 5);
    EXPECT_EQ(v.getNamedInt("b"), 256);
    ASSERT_EQ(v.children.size(), 3u);
    EXPECT_EQ(v.children[1].filePosition, 2);
    EXPECT_EQ(v.children[2].filePosition, 4);

    DVDFieldDesc s = DVDFieldDesc::fieldsField("s", "");
    s.addStringField("t", "", 12);
    std::vector<uint8_t> shortText{'a', 'b', 'c', 0, 'x', 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(read(io, s, shortText).getNamedString("t"), "abc");
    std::vector<uint8_t> full(12, 'z');
    EXPECT_EQ(read(io, s, full).getNamedString("t"), std::string(12, 'z'));
}

TEST(Reader, CountsFormulasAndSkippedTables) {
    DVDFieldIO io;
    DVDFieldDesc g = DVDFieldDesc::fieldsField("g", "");
    g.addIntField("last_byte", "", 4);
    g.addArrayField("entries", "", ArraySize("last_byte", 4, 4), DVDFieldDesc::intField("e", "", 4));
    // last_byte = 4n + 3 with n = 2
    DVDField v = read(io, g, {0, 0, 0, 11, 0, 0, 0, 1, 0, 0, 0, 2});
    ASSERT_EQ(v.getNamedArrayCount("entries"), 2);
    EXPECT_EQ(v.getNamedArrayValue("entries", 1)->value, 2);

    DVDFieldDesc p = DVDFieldDesc::fieldsField("p", "");
    p.addIntField("ptr", "", 4);
    p.addIntField("ptr2", "", 4);
    DVDFieldDesc table = DVDFieldDesc::fieldsField("table", "");
    table.addIntField("x", "", 2);
    p.addField(table, DVDOffset("ptr", OffsetSector, false));
    DVDFieldDesc table2 = table;
    table2.name = "table2";
    p.addField(table2, DVDOffset("ptr2", OffsetSector, false));
    std::vector<uint8_t> bytes(4096, 0);
    bytes[7] = 1; // ptr = 0: table absent; ptr2 = sector 1
    bytes[2048] = 0x12;
    bytes[2049] = 0x34;
    DVDField r = read(io, p, bytes);
    EXPECT_EQ(r.children.size(), 3u);
    EXPECT_EQ(r.getNamedValue("table"), nullptr);
    EXPECT_EQ(r.getNamedInt("table2.x"), 0x1234);
}

DVDFieldDesc unitTable() {
    // A unit table: marker "num", entries with an offset to a chain stored after the entries.
    DVDFieldDesc root = DVDFieldDesc::fieldsField("root", "");
    root.addIntField("num", "", 2)->marker = true;
    DVDFieldDesc entry = DVDFieldDesc::fieldsField("entry", "");
    entry.addIntField("off", "", 4);
    DVDFieldDesc chain = DVDFieldDesc::fieldsField("chain", "The chain");
    chain.addIntField("c", "", 2);
    entry.addField(chain, DVDOffset("off", "num", OffsetByte, true));
    root.addArrayField("entries", "", ArraySize("num"), entry);
    return root;
}

TEST(Reader, ByteOffsetsFromMarkersReturnAndRoundTrip) {
    DVDFieldIO io;
    DVDFieldDesc d = unitTable();
    DVDField v(d, true);
    for (int i = 0; i < 3; ++i)
        v.getNamedValue("entries")->appendElement()->setNamedInt("chain.c", 100 + i);
    io.setOffsets(v, 0);
    std::vector<uint8_t> bytes(64, 0);
    JXWriter w(bytes.data());
    io.writeField(w, v);

    JXStringLogger logger(10000);
    DVDFieldIO logged(&logger);
    DVDField back = read(logged, d, bytes);
    ASSERT_EQ(back.getNamedArrayCount("entries"), 3);
    for (int i = 0; i < 3; ++i) {
        DVDField* e = back.getNamedArrayValue("entries", i);
        EXPECT_EQ(e->getNamedInt("chain.c"), 100 + i);
        EXPECT_EQ(e->getNamedInt("off"), v.getNamedArrayValue("entries", i)->getNamedInt("off"));
        EXPECT_EQ(e->filePosition, 2 + 4 * i); // read right after the previous pointer entry
    }
    EXPECT_NE(std::string(logger.getString()).find("Will Return on Finish (The chain) - 6"),
              std::string::npos);
    EXPECT_NE(std::string(logger.getString()).find("Return on Finish (The chain) - 6"), std::string::npos);
}

TEST(Reader, DamagedBuffersThrowInsteadOfReadingOutside) {
    DVDFieldIO io;
    JXStringLogger logger(10000);
    DVDFieldIO logged(&logger);
    DVDFieldDesc d = unitTable();

    // A missing base marker: the root's marker is renamed away.
    DVDFieldDesc noMarker = d;
    noMarker.children[0].marker = false;
    try {
        read(logged, noMarker, {0, 1, 0, 0, 0, 6, 0, 9});
        FAIL();
    } catch (const JXException& e) {
        EXPECT_STREQ(e.message, "Unable to find marker");
    }
    EXPECT_NE(std::string(logger.getString()).find("********** Unable to find Marker Field num"),
              std::string::npos);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated", {0, 1, 0, 0}},
        {"huge count", {0xFF, 0xFF, 0, 0, 0, 6, 0, 9}},
        {"offset past the end", {0, 1, 0x7F, 0xFF, 0xFF, 0xF0}},
        {"offset to the very end", {0, 1, 0, 0, 0, 6}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(read(io, d, c.bytes), JXException) << c.what;

    DVDFieldDesc p = DVDFieldDesc::fieldsField("p", "");
    p.addIntField("ptr", "", 4);
    p.addField(DVDFieldDesc::intField("t", "", 4), DVDOffset("ptr", OffsetSector, false));
    EXPECT_THROW(read(io, p, {0, 0, 0, 5, 0, 0, 0, 0}), JXException);
}

} // namespace
