#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "datawriter.h"
#include "dvd_field_io.h"
#include "dvd_nav.h"
#include "jx.h"

namespace {

DVDField fullValue(void (*builder)(DVDFieldDesc&)) {
    DVDFieldDesc desc;
    builder(desc);
    return DVDField(desc, true);
}

struct Placement {
    const char* name;
    int index; // array element, or -1 for the field itself
    int position;
};

void expectPlacements(DVDField& root, const std::vector<Placement>& placements) {
    for (const Placement& p : placements) {
        const DVDField* f =
            p.index < 0 ? root.getNamedValue(p.name) : root.getNamedArrayValue(p.name, p.index);
        ASSERT_NE(f, nullptr) << p.name << "[" << p.index << "]";
        EXPECT_EQ(f->filePosition, p.position) << p.name << "[" << p.index << "]";
    }
}

// Writes the value over a buffer of 1024 bytes of fill and returns the bytes that changed.
std::set<int> bytesWritten(DVDField& root) {
    const uint8_t fill = 0xEE;
    std::vector<uint8_t> buffer(1024, fill);
    JXWriter writer(buffer.data());
    DVDFieldIO().writeField(writer, root);
    std::set<int> written;
    for (int i = 0; i < 1024; ++i)
        if (buffer[i] != fill) written.insert(i);
    return written;
}

std::set<int> range(int from, int to, const std::set<int>& except) {
    std::set<int> bytes;
    for (int i = from; i < to; ++i)
        if (!except.count(i)) bytes.insert(i);
    return bytes;
}

TEST(DSI, Layout) {
    DVDField dsi = fullValue(createDSI);
    EXPECT_EQ(dsi.desc.name, "dsi");
    EXPECT_EQ(dsi.desc.description, "DSI");
    ASSERT_EQ(dsi.getFieldCount(), 27);
    struct Array {
        const char* name;
        int count;
    } arrays[] = {{"vob_a_stp_ptmx", 16}, {"vob_a_gap_len", 16}, {"sml_agl_c1", 9}, {"sri_fwda_array", 19},
                  {"sri_bwda_array", 19}, {"a_synca", 8},        {"sp_synca", 32}};
    for (const Array& a : arrays)
        EXPECT_EQ(dsi.getNamedArrayCount(a.name), a.count) << a.name;

    EXPECT_EQ(DVDFieldIO().setOffsets(dsi, 0), 546);
    EXPECT_EQ(dsi.getLastByte(), 545);
    expectPlacements(dsi, {{"timestamp", -1, 0},        {"sector_num", -1, 4},     {"vob_id", -1, 24},
                           {"cell_id", -1, 27},         {"playback_time", -1, 28}, {"ilvu", -1, 32},
                           {"vob_first_ptm", -1, 44},   {"vob_a_stp_ptmx", 0, 52}, {"vob_a_gap_len", 0, 116},
                           {"sml_agl_c1", 0, 180},      {"sml_agl_c1", 1, 186},    {"sri_nvwv", -1, 234},
                           {"sri_fwda_array", -1, 238}, {"sri_nv", -1, 314},       {"sri_pv", -1, 318},
                           {"sri_bwda_array", 0, 322},  {"sri_pvwv", -1, 398},     {"a_synca", 0, 402},
                           {"sp_synca", 0, 418},        {"sp_synca", 31, 542}});

    // Every described byte is written, the reserved byte 26 and all beyond 545 never.
    EXPECT_EQ(bytesWritten(dsi), range(0, 546, {26}));
}

TEST(DSI, ValuesAndNames) {
    DVDField dsi = fullValue(createDSI);
    DVDFieldIO().setOffsets(dsi, 0);
    dsi.setNamedInt("sector_num", 1);
    dsi.getNamedArrayValue("sml_agl_c1", 0)->value = 1;
    std::vector<uint8_t> buffer(1024, 0);
    JXWriter writer(buffer.data());
    DVDFieldIO().writeField(writer, dsi);
    std::vector<uint8_t> expected(1024, 0);
    expected[7] = 1;
    expected[185] = 1; // a six-byte integer
    EXPECT_EQ(buffer, expected);

    EXPECT_EQ(dsi.getNamedValue("sri_fwda"), nullptr);
    try {
        dsi.setNamedInt("sri_fwda", 1);
        FAIL() << "an element name is not a path from the root";
    } catch (const JXException& e) {
        EXPECT_STREQ(e.what(), "Field sri_fwda not found");
    }

    // The descriptions are the dump's labels, blanks and spelling as they have always been.
    struct Text {
        const char* name;
        const char* description;
    } texts[] = {
        {"vobu_end_offset", "VOBU end address | relative offset to last sector of VOBU"},
        {"vobu_1stref_ea", "first reference frame end block, relative | used for fast playing"},
        {"vobu_2ndref_ea", "second reference frame end block, relative | used for fast playing"},
        {"vobu_3rdref_ea", "third reference frame end block, relative | used for fast playing"},
        {"sml_agl_c1", "Seemless ANgle Stuff Combined"},
        {"ilvu_ea", "ILVU end address "},
        {"sri_nvwv", "offset to the next VOBU with video "},
        {"sri_nv", "offset to the next VOBU "},
        {"sri_bwda_array", "offset to VOBU in future"},
        {"sri_pvwv", "offset to the previous VOBU with video "},
        {"a_synca", "relative offset to 1st audio packet for this VOBU "},
        {"sp_synca", "relative offset to VOBU (NAV pack) containing subpicture data for this VOBU "},
    };
    for (const Text& t : texts)
        EXPECT_EQ(dsi.getNamedValue(t.name)->desc.description, t.description) << t.name;
    EXPECT_EQ(dsi.getNamedArrayValue("sri_bwda_array", 0)->desc.name, "sri_bwda");
    EXPECT_EQ(dsi.getNamedArrayValue("sml_agl_c1", 0)->desc.name, "x");
}

TEST(PCI, Layout) {
    DVDField pci = fullValue(createPCI);
    EXPECT_EQ(pci.desc.name, "pci");
    EXPECT_EQ(pci.desc.description, "PCI");
    ASSERT_EQ(pci.getFieldCount(), 25);
    EXPECT_EQ(pci.getNamedArrayCount("nsml_agl_c1_dsta"), 9);
    ASSERT_EQ(pci.getNamedArrayCount("button_array"), 36);
    for (int k = 0; k < 36; ++k) {
        DVDField* button = pci.getNamedArrayValue("button_array", k);
        EXPECT_EQ(button->desc.name, "button");
        EXPECT_EQ(button->getFieldCount(), 6);
    }

    EXPECT_EQ(DVDFieldIO().setOffsets(pci, 0), 790);
    EXPECT_EQ(pci.getLastByte(), 789);
    expectPlacements(pci, {{"sector_num", -1, 0},
                           {"category", -1, 4},
                           {"prohibited", -1, 8},
                           {"playback_time", -1, 24},
                           {"nsml_agl_c1_dsta", 0, 60},
                           {"hli_ss", -1, 96},
                           {"btn_md", -1, 110},
                           {"btn_ns", -1, 113},
                           {"fosl_btnn", -1, 116},
                           {"SL_COLI_1", -1, 118},
                           {"SL_COLI_2", -1, 126},
                           {"SL_COLI_3", -1, 134}});
    for (int k = 0; k < 36; ++k)
        EXPECT_EQ(pci.getNamedArrayValue("button_array", k)->filePosition, 142 + 18 * k) << k;
    EXPECT_EQ(pci.getNamedArrayValue("button_array", 0)->getNamedValue("command")->filePosition, 152);

    // The reserved bytes 6-7, 28-59 and 115 are never written, nor anything beyond 789.
    std::set<int> reserved = {6, 7, 115};
    for (int i = 28; i < 60; ++i)
        reserved.insert(i);
    EXPECT_EQ(bytesWritten(pci), range(0, 790, reserved));

    pci.setNamedInt("btn_md", 0x2120);
    std::vector<uint8_t> buffer(1024, 0);
    JXWriter writer(buffer.data());
    DVDFieldIO().writeField(writer, pci);
    std::vector<uint8_t> expected(1024, 0);
    expected[110] = 0x21;
    expected[111] = 0x20;
    EXPECT_EQ(buffer, expected);
}

} // namespace
