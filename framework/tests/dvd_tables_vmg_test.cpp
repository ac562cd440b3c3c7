#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dvd_field.h"
#include "dvd_field_io.h"
#include "dvd_tables_pgc.h"
#include "dvd_tables_vmg.h"
#include "filemanager.h"
#include "ifo_reader_rules.h"
#include "ifo_table_bytes.h"
#include "scratch_folder.h"

namespace {

using namespace ifo_test;
using ::testing::IsEmpty;

bool hasRulesOrMarkers(const DVDFieldDesc& d) {
    if (d.marker || !d.offsets.empty()) return true;
    for (const DVDFieldDesc& c : d.children)
        if (hasRulesOrMarkers(c)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Video manager information table

TEST(VideoManagerTable, DescriptionAloneGivesTheGoldenSector) {
    DVDFieldDesc desc;
    createVMG_PTT_SRPT(desc);
    desc.marker = true;
    createVMGM_MAT(desc);
    createVMGM_MAT(desc);
    EXPECT_EQ(desc.name, "vmgm_mat");
    EXPECT_EQ(desc.description, "Video Manager Info Management Table");
    EXPECT_EQ(desc.getFieldCount(), 33);
    EXPECT_EQ(countDescriptions(desc), 34);
    EXPECT_FALSE(hasRulesOrMarkers(desc));

    DVDField table(desc, true);
    DVDFieldIO io;
    io.setOffsets(table, 0);
    io.setLastBytes(table);
    ScratchFolder dir;
    JXFileManagerStd manager(dir.path().c_str());
    std::unique_ptr<JXFileDescImpl> file = manager.getFile("VIDEO_TS.IFO");
    io.writeFieldToFile(table, file);
    std::ifstream in(dir.file("VIDEO_TS.IFO"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});

    std::vector<uint8_t> expected(2048, 0);
    std::string id = "DVDVIDEO-VMG", provider = "Marlovex";
    std::copy(id.begin(), id.end(), expected.begin());
    expected[33] = 0x11;
    expected[39] = 1;
    expected[41] = 1;
    expected[42] = 1;
    std::copy(provider.begin(), provider.end(), expected.begin() + 64);
    expected[130] = 0x01;
    expected[131] = 0x5B;
    expected[134] = 0x04;
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(table.getNamedInt("last_byte"), 347);
}

// Every field the engine sets, at the byte where a player's reader looks for it.
TEST(VideoManagerTable, FieldsLandWhereReadersLookForThem) {
    struct Case {
        const char* path;
        size_t byte;
        int size;
        uint64_t value;
    } cases[] = {
        {"last_sector_vmg", 12, 4, 0x01020304},
        {"last_sector_vmgi", 28, 4, 0x05060708},
        {"dvd_spec", 32, 2, 0x0011},
        {"num_vts", 62, 2, 0x0203},
        {"first_play_start", 132, 4, 0x400},
        {"sector_vmgm_vobs", 192, 4, 0x11121314},
        {"sector_vmg_ptt_srpt", 196, 4, 0x21222324},
        {"sector_vmgm_pgci_ut", 200, 4, 0x31323334},
        {"sector_vmg_ptl_mait", 204, 4, 0x41424344},
        {"sector_vmg_vts_atrt", 208, 4, 0x51525354},
        {"sector_vmg_txtdt_mg", 212, 4, 0x61626364},
        {"sector_vmgm_c_adt", 216, 4, 0x71727374},
        {"sector_vmgm_vobu_admap", 220, 4, 0x81828384},
    };
    DVDFieldDesc desc;
    createVMGM_MAT(desc);
    DVDField table(desc, true);
    for (const Case& c : cases)
        table.setNamedInt(c.path, c.value);
    // Unnamed fields are reached by index: position code, audio slots, sub-picture attributes.
    table.getFieldValue(12)->value = 0x0102030405060708;
    DVDField* audio = table.getFieldValue(29);
    ASSERT_EQ(audio->getArrayCount(), 8);
    for (int i = 0; i < 8; ++i)
        audio->getArrayValue(i)->value = 0xA0A0A0A0A0A0A000 + i;
    table.getFieldValue(32)->value = 0x112233445566;
    std::vector<uint8_t> bytes = writeTable(table);

    for (const Case& c : cases)
        EXPECT_EQ(be(bytes, c.byte, c.size), c.value) << c.path;
    EXPECT_EQ(be(bytes, 128, 4), 347u);
    EXPECT_EQ(be(bytes, 96, 8), 0x0102030405060708u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(be(bytes, 260 + 8 * i, 8), 0xA0A0A0A0A0A0A000u + i) << i;
    EXPECT_EQ(be(bytes, 342, 6), 0x112233445566u);
    EXPECT_EQ(bytes[259], 0) << "the audio stream count is not derived from the slots";
    EXPECT_TRUE(allZero(bytes, 348, bytes.size()));
}

TEST(VideoManagerTable, ProviderIdIsZeroFilledOrWhole) {
    DVDFieldDesc desc;
    createVMGM_MAT(desc);
    struct Case {
        std::string value;
    } cases[] = {{"Tavlo"}, {std::string(32, 'P')}, {""}};
    for (const Case& c : cases) {
        DVDField table(desc, true);
        table.setNamedString("provider_id", c.value);
        std::vector<uint8_t> bytes = writeTable(table);
        std::vector<uint8_t> field = slice(bytes, 64, 32);
        std::vector<uint8_t> expected(32, 0);
        std::copy(c.value.begin(), c.value.end(), expected.begin());
        EXPECT_EQ(field, expected) << c.value;
        EXPECT_EQ(be(bytes, 96, 8), 0u);
        EXPECT_EQ(readTable(desc, bytes).getNamedString("provider_id"), c.value);
    }
}

// ---------------------------------------------------------------------------------------------
// Title search pointer table

TEST(TitleSearchTable, StructureAndPaths) {
    DVDFieldDesc desc;
    createVMGM_MAT(desc);
    createVMG_PTT_SRPT(desc);
    createVMG_PTT_SRPT(desc);
    EXPECT_EQ(desc.name, "vmg_ptt_srpt");
    EXPECT_EQ(desc.description, "Video Manager Part-Of-Title Search");
    EXPECT_EQ(desc.getFieldCount(), 4);
    EXPECT_EQ(countDescriptions(desc), 12);
    EXPECT_FALSE(hasRulesOrMarkers(desc));
    EXPECT_EQ(desc.children[3].getArrayField()->name, "Title");
    EXPECT_EQ(desc.children[3].getArrayField()->description, "Title");

    DVDField table(desc, true);
    for (const char* path : {"num_titles", "last_byte", "titles"})
        EXPECT_NE(table.getNamedValue(path), nullptr) << path;
    EXPECT_EQ(table.getNamedArrayCount("titles"), 0);
    DVDField* title = append(table, "titles");
    for (const char* path : {"playback_type", "num_angles", "num_chapters", "parental_mask",
                             "video_title_set", "title_number", "sector_address"})
        EXPECT_NE(title->getNamedValue(path), nullptr) << path;
}

TEST(TitleSearchTable, LayoutAndBytes) {
    DVDFieldDesc desc;
    createVMG_PTT_SRPT(desc);
    DVDField table(desc, true);
    std::vector<uint8_t> bytes = writeTable(table);
    EXPECT_EQ(table.getLastByte(), 7);
    EXPECT_EQ(slice(bytes, 0, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 7}));

    // An entry nobody set keeps the defaults; it still needs its title set and number.
    append(table, "titles");
    bytes = writeTable(table);
    EXPECT_EQ(table.getLastByte(), 19);
    EXPECT_EQ(slice(bytes, 0, 20),
              (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0x13, 0x3F, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_THAT(ttSrptRules(bytes, 0), ::testing::Contains("tt_srpt: 0 < title_set_nr < 100"));

    table.resetFull();
    for (int i = 0; i < 3; ++i) {
        DVDField* title = append(table, "titles");
        title->setNamedInt("num_chapters", 0x0102 + i);
        title->setNamedInt("parental_mask", 0x0304);
        title->setNamedInt("video_title_set", i + 1);
        title->setNamedInt("title_number", 1);
        title->setNamedInt("sector_address", 0x0A0B0C0D + i);
    }
    bytes = writeTable(table);
    EXPECT_EQ(table.getNamedInt("num_titles"), 3);
    EXPECT_EQ(table.getNamedInt("last_byte"), 43);
    EXPECT_EQ(slice(bytes, 8 + 24, 12),
              (std::vector<uint8_t>{0x3F, 1, 0x01, 0x04, 0x03, 0x04, 3, 1, 0x0A, 0x0B, 0x0C, 0x0F}));
    EXPECT_TRUE(allZero(bytes, 44, bytes.size()));
    EXPECT_THAT(ttSrptRules(bytes, 0), IsEmpty());
    expectSameValues(table, readTable(desc, bytes), "");

    bytes[1] = 0; // a count of 0 reads as no titles, whatever entry bytes follow
    EXPECT_EQ(readTable(desc, bytes).getNamedArrayCount("titles"), 0);
}

// ---------------------------------------------------------------------------------------------
// The video manager's file, composed from these tables the way the engine composes it

TEST(VideoManagerFile, ComposedTablesLandOnTheirSectors) {
    DVDFieldDesc mat;
    createVMGM_MAT(mat);
    DVDFieldDesc firstPlay;
    createPGC(firstPlay, false);
    mat.addField(firstPlay, DVDOffset("first_play_start", OffsetByte, false));
    DVDFieldDesc root = DVDFieldDesc::fieldsField("vmg", "");
    root.addField(mat);
    DVDFieldDesc table;
    createVMG_PTT_SRPT(table);
    root.addField(table, DVDOffset("vmgm_mat.sector_vmg_ptt_srpt", OffsetSector, false));
    createVTSM_PGCI_UT(table);
    table.name = "vmgm_pgci_ut";
    root.addField(table, DVDOffset("vmgm_mat.sector_vmgm_pgci_ut", OffsetSector, false));
    createVTS_C_ADT(table);
    table.name = "vmgm_c_adt";
    root.addField(table, DVDOffset("vmgm_mat.sector_vmgm_c_adt", OffsetSector, false));

    DVDField file(root, true);
    const char* enginePaths[] = {
        "vmgm_mat.num_vts",
        "vmgm_mat.provider_id",
        "vmgm_mat.last_sector_vmg",
        "vmgm_mat.last_sector_vmgi",
        "vmgm_mat.sector_vmgm_vobs",
        "vmgm_mat.sector_vmg_ptt_srpt",
        "vmgm_mat.sector_vmgm_pgci_ut",
        "vmgm_mat.sector_vmg_vts_atrt",
        "vmgm_mat.sector_vmgm_c_adt",
        "vmgm_mat.sector_vmg_ptl_mait",
        "vmgm_mat.sector_vmg_txtdt_mg",
        "vmgm_mat.sector_vmgm_vobu_admap",
        "vmgm_mat.last_byte",
        "vmgm_mat.first_play_start",
        "vmgm_mat.pgc",
        "vmgm_mat.pgc.command_table.pre_commands",
        "vmgm_mat.pgc.command_table.no_pre_commands",
        "vmgm_mat.pgc.color_array",
        "vmgm_mat.pgc.next_pgc",
        "vmg_ptt_srpt.num_titles",
        "vmg_ptt_srpt.titles",
        "vmgm_pgci_ut.lu_array",
        "vmgm_c_adt.cells",
    };
    for (const char* path : enginePaths)
        EXPECT_NE(file.getNamedValue(path), nullptr) << path;

    file.setNamedInt("vmgm_mat.num_vts", 1);
    file.setNamedString("vmgm_mat.provider_id", "Tavlo Pro");
    append(file, "vmgm_mat.pgc.command_table.pre_commands")->value = 0x3002000000010000; // jump to the menu
    DVDField* title = append(file, "vmg_ptt_srpt.titles");
    title->setNamedInt("video_title_set", 1);
    title->setNamedInt("title_number", 1);
    DVDField* lu = append(file, "vmgm_pgci_ut.lu_array");
    lu->setNamedInt("language_code", 0x656E);
    lu->setNamedInt("menu_flags", 0x80);
    DVDField* menu = append(*lu, "vtsm_lu.pgc_array");
    menu->setNamedInt("category_title_num", 0x82);
    DVDField* pgc = menu->getNamedValue("pgc");
    append(*pgc, "program_map")->value = 1;
    DVDField* playback = append(*pgc, "playback");
    playback->setNamedInt("start_sector_last_vobu", 40);
    playback->setNamedInt("last_sector", 49);
    DVDField* position = append(*pgc, "cell_position");
    position->setNamedInt("vob_id", 1);
    position->setNamedInt("cell_id", 1);
    DVDField* cell = append(file, "vmgm_c_adt.cells");
    cell->setNamedInt("vob_id", 1);
    cell->setNamedInt("cell_id", 1);
    cell->setNamedInt("end_sector", 49);

    DVDFieldIO io;
    io.setOffsets(file, 0);
    io.setLastBytes(file);
    int sectors = file.sectorSize();
    file.setNamedInt("vmgm_mat.last_sector_vmgi", sectors - 1);
    file.setNamedInt("vmgm_mat.sector_vmgm_vobs", sectors);
    file.setNamedInt("vmgm_mat.last_sector_vmg", 2 * sectors + 49);
    std::vector<uint8_t> bytes(static_cast<size_t>(sectors) * 2048, 0);
    JXWriter writer(bytes.data());
    io.writeField(writer, file);

    EXPECT_EQ(sectors, 4);
    EXPECT_EQ(be(bytes, 132, 4), 1024u);
    EXPECT_EQ(be(bytes, 128, 4), 1024u + 244 + 8 - 1) << "the table's extent covers its first-play chain";
    EXPECT_EQ(be(bytes, 196, 4), 1u);
    EXPECT_EQ(be(bytes, 200, 4), 2u);
    EXPECT_EQ(be(bytes, 216, 4), 3u);
    EXPECT_EQ(be(bytes, 1024 + 228, 2), 236u);
    EXPECT_EQ(be(bytes, 1024 + 244, 8), 0x3002000000010000u);

    // What libdvdread checks of the video manager table itself, then of each table it points to.
    uint64_t lastSectorVmgi = be(bytes, 28, 4), lastByte = be(bytes, 128, 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), "DVDVIDEO-VMG");
    EXPECT_GE(lastByte, 341u);
    EXPECT_LT(be(bytes, 132, 4), lastByte);
    EXPECT_LE(lastByte / 2048, lastSectorVmgi);
    EXPECT_LE(lastSectorVmgi * 2, be(bytes, 12, 4));
    for (size_t pointer : {196, 200, 204, 208, 212, 216, 220})
        EXPECT_LE(be(bytes, pointer, 4), lastSectorVmgi);
    EXPECT_THAT(chainRules(bytes, 1024), IsEmpty());
    EXPECT_THAT(ttSrptRules(bytes, 2048), IsEmpty());
    EXPECT_THAT(pgciUtRules(bytes, 4096), IsEmpty());
    EXPECT_THAT(cAdtRules(bytes, 6144), IsEmpty());
    expectSameValues(file, readTable(root, bytes), "");
}

} // namespace
