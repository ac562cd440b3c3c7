#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dvd_field.h"
#include "dvd_field_io.h"
#include "dvd_tables_pgc.h"
#include "dvd_tables_vmg.h"
#include "ifo_reader_rules.h"
#include "ifo_table_bytes.h"
#include "jx.h"

namespace {

using namespace ifo_test;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr uint64_t kCommand = 0x3002000000010000; // a navigation command word; its meaning is irrelevant here

struct ChainContent {
    int pre = 0, post = 0, cell = 0;
    int programs = 0, playbackCells = 0, positionCells = 0;
};

// Fills a chain the way the engine does: commands, one program per entry cell, cells with
// sector ranges that a reader accepts.
void fillChain(DVDField& pgc, const ChainContent& c) {
    for (int i = 0; i < c.pre; ++i)
        append(pgc, "command_table.pre_commands")->value = kCommand + i;
    for (int i = 0; i < c.post; ++i)
        append(pgc, "command_table.post_commands")->value = kCommand + 0x100 + i;
    for (int i = 0; i < c.cell; ++i)
        append(pgc, "command_table.cell_commands")->value = kCommand + 0x200 + i;
    for (int i = 0; i < c.programs; ++i)
        append(pgc, "program_map")->value = i + 1;
    for (int i = 0; i < c.playbackCells; ++i) {
        DVDField* cell = append(pgc, "playback");
        cell->setNamedInt("playback_time", 0x00001530);
        cell->setNamedInt("entry_sector", 100 * i);
        cell->setNamedInt("start_sector_last_vobu", 100 * i + 90);
        cell->setNamedInt("last_sector", 100 * i + 99);
    }
    for (int i = 0; i < c.positionCells; ++i) {
        DVDField* cell = append(pgc, "cell_position");
        cell->setNamedInt("vob_id", 1);
        cell->setNamedInt("cell_id", i + 1);
    }
}

DVDField fullValue(void (*builder)(DVDFieldDesc&)) {
    DVDFieldDesc desc;
    builder(desc);
    return DVDField(desc, true);
}

DVDField chainValue(bool full) {
    DVDFieldDesc desc;
    createPGC(desc, full);
    return DVDField(desc, true);
}

void collectMarkers(const DVDFieldDesc& d, std::set<std::string>& out) {
    if (d.marker) out.insert(d.name);
    for (const DVDFieldDesc& c : d.children)
        collectMarkers(c, out);
}

struct PathCase {
    const char* path;
    DVDFieldType kind;
};

// Every path the engine addresses must name a field of the expected kind; a misspelt name
// would otherwise surface only when a disc is authored.
void expectPaths(DVDField& scope, const std::vector<PathCase>& cases, const std::string& where) {
    for (const PathCase& c : cases) {
        const DVDField* f = scope.getNamedValue(c.path);
        ASSERT_NE(f, nullptr) << where << ": " << c.path;
        EXPECT_EQ(f->desc.kind, c.kind) << where << ": " << c.path;
    }
}

const std::vector<PathCase> kChainPaths = {
    {"marked_padding", Int},
    {"num_programs", Int},
    {"num_cells", Int},
    {"playback_time", Int},
    {"prohibited", Int},
    {"audio_status_array", Array},
    {"subpic_status_array", Array},
    {"next_pgc", Int},
    {"prev_pgc", Int},
    {"goup_pgc", Int},
    {"still_time", Int},
    {"playback_mode", Int},
    {"color_array", Array},
    {"start_byte_command_table", Int},
    {"start_byte_program_map", Int},
    {"start_byte_playback", Int},
    {"start_byte_cell_position", Int},
    {"command_table", Fields},
    {"command_table.no_pre_commands", Int},
    {"command_table.no_post_commands", Int},
    {"command_table.no_cell_commands", Int},
    {"command_table.last_byte", Int},
    {"command_table.pre_commands", Array},
    {"command_table.post_commands", Array},
    {"command_table.cell_commands", Array},
    {"program_map", Array},
    {"playback", Array},
    {"cell_position", Array},
};

const std::vector<PathCase> kCellPlaybackPaths = {
    {"cell_type", Int},
    {"restricted_flag", Int},
    {"cell_still_time", Int},
    {"cell_command_at_end", Int},
    {"playback_time", Int},
    {"entry_sector", Int},
    {"first_interleaving_vobu_end_sector", Int},
    {"start_sector_last_vobu", Int},
    {"last_sector", Int},
};

std::vector<PathCase> prefixed(const std::string& prefix, const std::vector<PathCase>& cases,
                               std::vector<std::string>& storage) {
    storage.clear();
    storage.reserve(cases.size());
    std::vector<PathCase> out;
    for (const PathCase& c : cases) {
        storage.push_back(prefix + c.path);
        out.push_back({storage.back().c_str(), c.kind});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Program chain

TEST(ProgramChain, FormsShareTheHeaderAndReplaceTheDescription) {
    DVDFieldDesc desc;
    createVTS_C_ADT(desc);
    desc.marker = true;
    desc.defaultValue = 9;
    createPGC(desc, false);
    EXPECT_EQ(desc.name, "pgc");
    EXPECT_EQ(desc.description, "Program Chain");
    EXPECT_EQ(desc.kind, Fields);
    EXPECT_FALSE(desc.marker);
    EXPECT_EQ(desc.defaultValue, 0u);
    EXPECT_EQ(desc.getFieldCount(), 18);
    EXPECT_EQ(countDescriptions(desc), 31);
    DVDFieldDesc simple = desc;

    createPGC(desc, true);
    createPGC(desc, true);
    EXPECT_EQ(desc.getFieldCount(), 21);
    EXPECT_EQ(countDescriptions(desc), 49);
    for (int i = 0; i < simple.getFieldCount(); ++i) {
        EXPECT_EQ(desc.children[i].name, simple.children[i].name) << i;
        EXPECT_EQ(desc.children[i].size, simple.children[i].size) << i;
        EXPECT_EQ(desc.children[i].description, simple.children[i].description) << i;
    }

    DVDFieldDesc viaSimple, viaComplex;
    createPGCSimple(viaSimple);
    createPGCComplex(viaComplex);
    EXPECT_EQ(countDescriptions(viaSimple), 31);
    EXPECT_EQ(countDescriptions(viaComplex), 49);

    std::set<std::string> markers;
    collectMarkers(desc, markers);
    EXPECT_EQ(markers, std::set<std::string>{"marked_padding"});
    // The four tables count their start bytes from the chain's own marker, never a root name.
    ASSERT_EQ(desc.offsets.size(), 4u);
    for (const auto& [child, rule] : desc.offsets) {
        EXPECT_EQ(rule.type, OffsetByte) << child;
        EXPECT_EQ(rule.base, "marked_padding") << child;
        EXPECT_FALSE(rule.returnOnFinish) << child;
    }
    EXPECT_EQ(desc.offsets["command_table"].target, "start_byte_command_table");
    EXPECT_EQ(desc.offsets["program_map"].target, "start_byte_program_map");
    EXPECT_EQ(desc.offsets["playback"].target, "start_byte_playback");
    EXPECT_EQ(desc.offsets["cell_position"].target, "start_byte_cell_position");
    EXPECT_EQ(simple.offsets.size(), 1u);
}

TEST(ProgramChain, DescriptionTextsAreKeptExactly) {
    DVDField pgc = chainValue(true);
    const DVDFieldDesc* cell = pgc.getNamedValue("playback")->desc.getArrayField();
    EXPECT_EQ(cell->name, "playback");
    EXPECT_EQ(cell->description, "PGC cell playback");
    EXPECT_EQ(cell->children[7].name, "start_sector_last_vobu");
    EXPECT_EQ(cell->children[7].description, "Start sector address of last VOBU ");
    EXPECT_EQ(pgc.getNamedValue("cell_position")->desc.getArrayField()->description, "PGC cell position");
    EXPECT_EQ(pgc.getNamedValue("goup_pgc")->desc.description, "GoUp PGC number");
    EXPECT_EQ(pgc.getNamedValue("subpic_status_array")->desc.description, "Sub Picture Status Array");
    EXPECT_EQ(pgc.getNamedValue("command_table.last_byte")->desc.description,
              "End byte address of command table");
    EXPECT_EQ(pgc.getNamedValue("program_map")->desc.getArrayField()->description, "Entry Cell for Program");
    EXPECT_EQ(pgc.getNamedValue("audio_status_array")->desc.getArrayField()->name, "");
}

TEST(ProgramChain, FullValueHoldsFixedArraysAtTheirDefaults) {
    DVDField pgc = chainValue(true);
    ASSERT_EQ(pgc.getNamedArrayCount("audio_status_array"), 8);
    ASSERT_EQ(pgc.getNamedArrayCount("subpic_status_array"), 32);
    ASSERT_EQ(pgc.getNamedArrayCount("color_array"), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pgc.getNamedArrayValue("color_array", i)->value, 0x108080);
    EXPECT_EQ(pgc.getNamedArrayValue("subpic_status_array", 31)->value, 0);
    for (const char* counted : {"program_map", "playback", "cell_position", "command_table.pre_commands",
                                "command_table.post_commands", "command_table.cell_commands"})
        EXPECT_EQ(pgc.getNamedArrayCount(counted), 0) << counted;
    expectPaths(pgc, kChainPaths, "pgc");
    expectPaths(*append(pgc, "playback"), kCellPlaybackPaths, "pgc.playback[0]");
    expectPaths(*append(pgc, "cell_position"), {{"vob_id", Int}, {"cell_id", Int}}, "pgc.cell_position[0]");
}

TEST(ProgramChain, LayoutPlacesTheTablesAfterTheHeader) {
    struct Case {
        const char* label;
        bool full;
        ChainContent content;
        int commandLastByte, programMap, playback, cellPosition, size;
        bool readable; // whether a player's reader accepts the chain as it stands
    } cases[] = {
        {"example", true, {3, 1, 0, 1, 1, 1}, 39, 276, 278, 302, 306, true},
        {"simple, no commands", false, {}, 7, 0, 0, 0, 244, true},
        {"full, empty", true, {}, 7, 0, 0, 0, 244, true},
        {"odd programs pad", true, {0, 0, 0, 3, 3, 3}, 7, 244, 248, 320, 332, true},
        {"even programs", true, {0, 0, 0, 2, 2, 2}, 7, 244, 246, 294, 302, true},
        {"cell commands", true, {0, 0, 2, 1, 1, 1}, 23, 260, 262, 286, 290, true},
        {"cell tables differ", true, {0, 0, 0, 1, 2, 3}, 7, 244, 246, 294, 306, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DVDField pgc = chainValue(c.full);
        fillChain(pgc, c.content);
        std::vector<uint8_t> bytes = writeTable(pgc);
        EXPECT_EQ(pgc.getLastByte() + 1, c.size);

        EXPECT_EQ(be(bytes, 228, 2), 236u);
        EXPECT_EQ(be(bytes, 230, 2), static_cast<uint64_t>(c.programMap));
        EXPECT_EQ(be(bytes, 232, 2), static_cast<uint64_t>(c.playback));
        EXPECT_EQ(be(bytes, 234, 2), static_cast<uint64_t>(c.cellPosition));
        EXPECT_EQ(pgc.getNamedInt("start_byte_program_map"), c.programMap);
        EXPECT_EQ(bytes[2], c.content.programs);
        EXPECT_EQ(bytes[3], c.content.positionCells); // the cell position table's count stays
        EXPECT_EQ(be(bytes, 236, 2), static_cast<uint64_t>(c.content.pre));
        EXPECT_EQ(be(bytes, 238, 2), static_cast<uint64_t>(c.content.post));
        EXPECT_EQ(be(bytes, 240, 2), static_cast<uint64_t>(c.content.cell));
        EXPECT_EQ(be(bytes, 242, 2), static_cast<uint64_t>(c.commandLastByte));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(slice(bytes, 164 + 4 * i, 4), (std::vector<uint8_t>{0, 0x10, 0x80, 0x80}));

        // Commands follow the command table's header: pre, post, then cell commands.
        size_t at = 244;
        for (int i = 0; i < c.content.pre; ++i, at += 8)
            EXPECT_EQ(be(bytes, at, 8), kCommand + i);
        for (int i = 0; i < c.content.post; ++i, at += 8)
            EXPECT_EQ(be(bytes, at, 8), kCommand + 0x100 + i);
        for (int i = 0; i < c.content.cell; ++i, at += 8)
            EXPECT_EQ(be(bytes, at, 8), kCommand + 0x200 + i);
        if (c.programMap) {
            for (int i = 0; i < c.content.programs; ++i)
                EXPECT_EQ(bytes[c.programMap + i], i + 1);
            EXPECT_EQ(c.playback - c.programMap - c.content.programs, c.content.programs % 2);
            if (c.content.programs % 2) {
                EXPECT_EQ(bytes[c.programMap + c.content.programs], 0);
            }
        }
        if (c.playback) {
            EXPECT_EQ(be(bytes, c.playback + 4, 4), 0x1530u);
            EXPECT_EQ(be(bytes, c.playback + 20, 4), 99u);
        }
        if (c.cellPosition) {
            EXPECT_EQ(slice(bytes, c.cellPosition, 4), (std::vector<uint8_t>{0, 1, 0, 1}));
        }
        EXPECT_TRUE(allZero(bytes, c.size, bytes.size()));
        if (c.readable) {
            EXPECT_THAT(chainRules(bytes, 0), IsEmpty());
            expectSameValues(pgc, readTable(pgc.desc, bytes), "");
        }
    }
}

TEST(ProgramChain, SimpleFormWritesTheCallersCountsAndStartBytes) {
    DVDField pgc = chainValue(false);
    pgc.setNamedInt("num_programs", 2);
    pgc.setNamedInt("num_cells", 3);
    pgc.setNamedInt("start_byte_program_map", 0x1234);
    pgc.setNamedInt("start_byte_cell_position", 0x0102);
    std::vector<uint8_t> bytes = writeTable(pgc);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[3], 3);
    EXPECT_EQ(be(bytes, 230, 2), 0x1234u);
    EXPECT_EQ(be(bytes, 232, 2), 0u);
    EXPECT_EQ(be(bytes, 234, 2), 0x0102u);
}

TEST(ProgramChain, CountsThatDoNotFitTheirFieldAreRefused) {
    struct Case {
        const char* array;
        const char* countPath;
        int limit;
        int countAfter; // what the count field holds after a layout that fits
    } cases[] = {
        {"program_map", "num_programs", 256, 255},
        // The empty cell position table stores its own count last; the overflow is caught anyway.
        {"playback", "num_cells", 256, 0},
        {"cell_position", "num_cells", 256, 255},
        {"command_table.post_commands", "command_table.no_post_commands", 65536, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.array);
        DVDField pgc = chainValue(true);
        DVDField* array = pgc.getNamedValue(c.array);
        for (int i = 0; i < c.limit - 1; ++i)
            array->appendElement();
        DVDFieldIO io;
        io.setOffsets(pgc, 0);
        EXPECT_EQ(pgc.getNamedValue(c.array)->getArrayCount(), c.limit - 1);
        EXPECT_EQ(pgc.getNamedInt(c.countPath), c.countAfter);

        array->appendElement();
        try {
            io.setOffsets(pgc, 0);
            ADD_FAILURE() << "a count of " << c.limit << " was accepted";
        } catch (const JXException& e) {
            std::string name = c.countPath;
            EXPECT_THAT(std::string(e.message), HasSubstr(name.substr(name.rfind('.') + 1)));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// PGC information unit tables

TEST(MenuUnitTable, StructureAndPaths) {
    DVDFieldDesc desc;
    createPGC(desc, true);
    createVTSM_PGCI_UT(desc);
    createVTSM_PGCI_UT(desc);
    EXPECT_EQ(desc.name, "vtsm_pgci_ut");
    EXPECT_EQ(desc.description, "Video Title Set Menu Program Chain Unit");
    EXPECT_EQ(desc.getFieldCount(), 4);
    EXPECT_EQ(countDescriptions(desc), 20 + 49); // the table's 20 and the chain's own 49
    std::set<std::string> markers;
    collectMarkers(desc, markers);
    EXPECT_EQ(markers, (std::set<std::string>{"num_lu", "num_chains", "marked_padding"}));

    DVDField table(desc, true);
    expectPaths(table, {{"num_lu", Int}, {"last_byte", Int}, {"lu_array", Array}}, "vtsm_pgci_ut");
    DVDField* lu = append(table, "lu_array");
    expectPaths(*lu,
                {{"language_code", Int},
                 {"menu_flags", Int},
                 {"lu_offset", Int},
                 {"vtsm_lu", Fields},
                 {"vtsm_lu.num_chains", Int},
                 {"vtsm_lu.last_byte", Int},
                 {"vtsm_lu.pgc_array", Array}},
                "lu_array[0]");
    DVDField* entry = append(*lu, "vtsm_lu.pgc_array");
    expectPaths(*entry,
                {{"category_title_num", Int},
                 {"category", Int},
                 {"parental_mask", Int},
                 {"pgc_offset", Int},
                 {"pgc", Fields}},
                "pgc_array[0]");
    std::vector<std::string> storage;
    expectPaths(*entry, prefixed("pgc.", kChainPaths, storage), "pgc_array[0]");
}

TEST(MenuUnitTable, EmptyTableAndEmptyUnit) {
    DVDField table = fullValue(createVTSM_PGCI_UT);
    std::vector<uint8_t> bytes = writeTable(table);
    EXPECT_EQ(table.getLastByte() + 1, 8);
    EXPECT_EQ(slice(bytes, 0, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 7}));

    append(table, "lu_array");
    bytes = writeTable(table);
    EXPECT_EQ(table.getLastByte() + 1, 24);
    EXPECT_EQ(slice(bytes, 0, 16), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 23, 0, 0, 0, 0, 0, 0, 0, 16}));
    EXPECT_EQ(slice(bytes, 16, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 7}));
}

TEST(MenuUnitTable, OneUnitWithTwoChains) {
    for (const char* rootName : {"vtsm_pgci_ut", "vmgm_pgci_ut"}) {
        SCOPED_TRACE(rootName);
        DVDFieldDesc desc;
        createVTSM_PGCI_UT(desc);
        desc.name = rootName;
        DVDField table(desc, true);
        DVDField* lu = append(table, "lu_array");
        lu->setNamedInt("language_code", 0x656E); // "en"
        lu->setNamedInt("menu_flags", 0x80);
        lu->getFieldValue(1)->value = 0xAB; // the reserved byte is an integer, written from its value
        append(*lu, "vtsm_lu.pgc_array")->setNamedInt("category_title_num", 0x83);
        append(*lu, "vtsm_lu.pgc_array");
        std::vector<uint8_t> bytes = writeTable(table);

        EXPECT_EQ(table.getLastByte() + 1, 528);
        EXPECT_EQ(table.getNamedInt("last_byte"), 527);
        EXPECT_EQ(lu->getNamedInt("lu_offset"), 16);
        EXPECT_EQ(lu->getNamedInt("vtsm_lu.last_byte"), 511);
        EXPECT_EQ(lu->getNamedArrayValue("vtsm_lu.pgc_array", 0)->getNamedInt("pgc_offset"), 24);
        EXPECT_EQ(lu->getNamedArrayValue("vtsm_lu.pgc_array", 1)->getNamedInt("pgc_offset"), 268);
        std::vector<uint8_t> header{0, 1, 0, 0, 0, 0, 0x02, 0x0F, 0x65, 0x6E, 0xAB, 0x80, 0, 0, 0, 16};
        EXPECT_EQ(slice(bytes, 0, 16), header);
        std::vector<uint8_t> unit{0, 2, 0, 0,  0, 0, 0x01, 0xFF, 0x83, 0, 0,    0,
                                  0, 0, 0, 24, 0, 0, 0,    0,    0,    0, 0x01, 0x0C};
        EXPECT_EQ(slice(bytes, 16, 24), unit);
        EXPECT_EQ(be(bytes, 16 + 24 + 228, 2), 236u);
        EXPECT_EQ(be(bytes, 16 + 268 + 228, 2), 236u);
        EXPECT_THAT(pgciUtRules(bytes, 0), IsEmpty());
        expectSameValues(table, readTable(desc, bytes), "");
    }
}

TEST(MenuUnitTable, UnitsFollowOneAnotherWithTheirChains) {
    DVDField table = fullValue(createVTSM_PGCI_UT);
    DVDField* first = append(table, "lu_array");
    fillChain(*append(*first, "vtsm_lu.pgc_array")->getNamedValue("pgc"), {3, 1, 0, 1, 1, 1});
    DVDField* second = append(table, "lu_array");
    first = table.getNamedArrayValue("lu_array", 0); // the append moved the elements
    fillChain(*append(*second, "vtsm_lu.pgc_array")->getNamedValue("pgc"), {0, 0, 0, 2, 2, 2});
    fillChain(*append(*second, "vtsm_lu.pgc_array")->getNamedValue("pgc"), {1, 0, 0, 1, 1, 1});
    std::vector<uint8_t> bytes = writeTable(table);

    // First unit: 8 + 8 + a 306-byte chain.
    EXPECT_EQ(first->getNamedInt("lu_offset"), 24);
    EXPECT_EQ(first->getNamedInt("vtsm_lu.last_byte"), 321);
    EXPECT_EQ(second->getNamedInt("lu_offset"), 24 + 322);
    // Second unit: 8 + 16, then chains of 302 and 244 + 8 + 2 + 24 + 4 = 282 bytes.
    EXPECT_EQ(second->getNamedArrayValue("vtsm_lu.pgc_array", 0)->getNamedInt("pgc_offset"), 24);
    EXPECT_EQ(second->getNamedArrayValue("vtsm_lu.pgc_array", 1)->getNamedInt("pgc_offset"), 24 + 302);
    EXPECT_EQ(second->getNamedInt("vtsm_lu.last_byte"), 24 + 302 + 282 - 1);
    EXPECT_EQ(table.getNamedInt("last_byte"), 24 + 322 + 608 - 1);
    EXPECT_EQ(be(bytes, 4, 4), static_cast<uint64_t>(table.getNamedInt("last_byte")));
    EXPECT_THAT(pgciUtRules(bytes, 0), IsEmpty());
    expectSameValues(table, readTable(table.desc, bytes), "");
}

TEST(TitleChainTable, StructurePathsAndLayout) {
    DVDFieldDesc desc;
    createVTSM_PGCI_UT(desc);
    createVTS_PGCI_UT(desc);
    createVTS_PGCI_UT(desc);
    EXPECT_EQ(desc.name, "vts_pgci_ut");
    EXPECT_EQ(desc.description, "Video Title Set Program Chain Unit");
    EXPECT_EQ(desc.getFieldCount(), 4);
    EXPECT_EQ(countDescriptions(desc), 10 + 49);
    std::set<std::string> markers;
    collectMarkers(desc, markers);
    EXPECT_EQ(markers, (std::set<std::string>{"num_vts", "marked_padding"}));

    DVDField table(desc, true);
    expectPaths(table, {{"num_vts", Int}, {"last_byte", Int}, {"vts_chains", Array}}, "vts_pgci_ut");
    DVDField* unit = append(table, "vts_chains");
    expectPaths(*unit,
                {{"category_title_num", Int},
                 {"category", Int},
                 {"parental_mask", Int},
                 {"start_byte_pgc", Int},
                 {"pgc", Fields}},
                "vts_chains[0]");
    std::vector<std::string> storage;
    expectPaths(*unit, prefixed("pgc.", kChainPaths, storage), "vts_chains[0]");

    std::vector<uint8_t> bytes = writeTable(table);
    EXPECT_EQ(unit->getNamedInt("start_byte_pgc"), 16);
    EXPECT_EQ(table.getNamedInt("last_byte"), 259);
    EXPECT_EQ(slice(bytes, 0, 16), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 16}));

    table.resetFull();
    for (int i = 0; i < 3; ++i) {
        DVDField* chain = append(table, "vts_chains");
        chain->setNamedInt("category_title_num", 0x81 + i);
        fillChain(*chain->getNamedValue("pgc"), {1, 1, 0, 1, 1, 1});
    }
    bytes = writeTable(table);
    // Chains of 244 + 16 + 2 + 24 + 4 = 290 bytes behind three search pointers.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(be(bytes, 8 + 8 * i + 4, 4), static_cast<uint64_t>(32 + 290 * i)) << i;
    EXPECT_EQ(table.getNamedInt("last_byte"), 32 + 3 * 290 - 1);
    EXPECT_EQ(bytes[8 + 16], 0x83);
    EXPECT_THAT(pgcitRules(bytes, 0), IsEmpty());
    expectSameValues(table, readTable(desc, bytes), "");
}

// ---------------------------------------------------------------------------------------------
// Cell address table

TEST(CellAddressTable, StructureAndPaths) {
    DVDFieldDesc desc;
    createVTS_PGCI_UT(desc);
    createVTS_C_ADT(desc);
    createVTS_C_ADT(desc);
    EXPECT_EQ(desc.name, "vts_c_adt");
    EXPECT_EQ(desc.description, "Video Title Set Cell Address");
    EXPECT_EQ(desc.getFieldCount(), 4);
    EXPECT_EQ(countDescriptions(desc), 10);
    EXPECT_TRUE(desc.offsets.empty());
    std::set<std::string> markers;
    collectMarkers(desc, markers);
    EXPECT_THAT(markers, IsEmpty());

    DVDField table(desc, true);
    expectPaths(table, {{"num_vobs", Int}, {"last_byte", Int}, {"cells", Array}}, "vts_c_adt");
    expectPaths(*append(table, "cells"),
                {{"vob_id", Int}, {"cell_id", Int}, {"start_sector", Int}, {"end_sector", Int}}, "cells[0]");
}

TEST(CellAddressTable, LayoutAndBytes) {
    struct Cell {
        int vob, cell, start, end;
    };
    struct Case {
        const char* label;
        std::vector<Cell> cells;
        std::vector<uint8_t> head; // the header and the first entry, as written
        int lastByte;
    } cases[] = {
        {"no cells", {}, {0, 0, 0, 0, 0, 0, 0, 7}, 7},
        {"one cell", {{1, 1, 0, 99}}, {0, 1, 0, 0, 0, 0, 0, 0x13, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x63}, 19},
        {"three cells", {{1, 1, 0, 99}, {2, 1, 100, 249}, {3, 1, 250, 251}}, {0, 3, 0, 0, 0, 0, 0, 0x2B}, 43},
    };
    for (const Case& c : cases) {
        for (const char* rootName : {"vts_c_adt", "vtsm_c_adt", "vmgm_c_adt"}) {
            SCOPED_TRACE(std::string(c.label) + " as " + rootName);
            DVDFieldDesc desc;
            createVTS_C_ADT(desc);
            desc.name = rootName;
            DVDField table(desc, true);
            table.setNamedInt("num_vobs", 77); // the layout overwrites it
            for (const Cell& cell : c.cells) {
                DVDField* e = append(table, "cells");
                e->setNamedInt("vob_id", cell.vob);
                e->setNamedInt("cell_id", cell.cell);
                e->setNamedInt("start_sector", cell.start);
                e->setNamedInt("end_sector", cell.end);
            }
            std::vector<uint8_t> bytes = writeTable(table);
            EXPECT_EQ(table.getLastByte(), c.lastByte);
            EXPECT_EQ(table.getNamedInt("num_vobs"), static_cast<int64_t>(c.cells.size()));
            EXPECT_EQ(slice(bytes, 0, c.head.size()), c.head);
            EXPECT_TRUE(allZero(bytes, c.lastByte + 1, bytes.size()));
            EXPECT_THAT(cAdtRules(bytes, 0), IsEmpty());
            expectSameValues(table, readTable(desc, bytes), "");
        }
    }
}

TEST(CellAddressTable, ReaderTakesTheCountNotTheExtent) {
    DVDField table = fullValue(createVTS_C_ADT);
    for (int i = 0; i < 3; ++i) {
        DVDField* e = append(table, "cells");
        e->setNamedInt("vob_id", i + 1);
        e->setNamedInt("end_sector", 10);
    }
    std::vector<uint8_t> bytes = writeTable(table);
    bytes[1] = 2; // num_vobs below the three entries that last_byte covers
    DVDField back = readTable(table.desc, bytes);
    EXPECT_EQ(back.getNamedInt("num_vobs"), 2);
    EXPECT_EQ(back.getNamedInt("last_byte"), 43);
    ASSERT_EQ(back.getNamedArrayCount("cells"), 2);
    EXPECT_EQ(back.getNamedArrayValue("cells", 1)->getNamedInt("vob_id"), 2);
}

// The engine composes a title set's information file from these tables under their own and
// renamed roots; its paths address them from the file's root.
TEST(TitleSetFile, EnginePathsResolveFromTheFileRoot) {
    DVDFieldDesc root = DVDFieldDesc::fieldsField("vts", "");
    DVDFieldDesc table;
    createVTS_PGCI_UT(table);
    root.addField(table);
    createVTSM_PGCI_UT(table);
    root.addField(table);
    createVTS_C_ADT(table);
    root.addField(table);
    table.name = "vtsm_c_adt";
    root.addField(table);
    DVDField file(root, true);
    expectPaths(file,
                {{"vts_pgci_ut.vts_chains", Array},
                 {"vtsm_pgci_ut.lu_array", Array},
                 {"vts_c_adt", Fields},
                 {"vts_c_adt.cells", Array},
                 {"vtsm_c_adt", Fields},
                 {"vtsm_c_adt.cells", Array}},
                "vts file");
}

} // namespace
