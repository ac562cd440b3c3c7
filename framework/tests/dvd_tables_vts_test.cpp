#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "dvd_field_io.h"
#include "dvd_tables_atrt.h"
#include "dvd_tables_vts.h"
#include "filemanager.h"
#include "table_bytes.h"

namespace {

using namespace table_bytes;
using Builder = void (*)(DVDFieldDesc&);
using Bytes = std::vector<uint8_t>;

DVDField fullValue(Builder build) {
    DVDFieldDesc desc;
    build(desc);
    return DVDField(desc, true);
}

// A scratch folder for written files, removed with the object.
struct ScratchDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("dvd_tables_vts_" + std::to_string(getpid()));
    ScratchDir() { std::filesystem::create_directories(path); }
    ~ScratchDir() { std::filesystem::remove_all(path); }

    Bytes writeAndRead(DVDField& root, const std::string& name) const {
        JXFileManagerStd manager(path.c_str());
        std::unique_ptr<JXFileDescImpl> file = manager.getFile(name.c_str());
        DVDFieldIO().writeFieldToFile(root, file);
        std::ifstream in(path / name, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), {});
    }
};

// "group/child:target@base" for every placement rule in the tree.
std::vector<std::string> rulesOf(const DVDFieldDesc& root) {
    std::vector<std::string> rules;
    forEachDesc(root, [&rules](const DVDFieldDesc& d) {
        for (const auto& [child, rule] : d.offsets) {
            std::string text = d.name + "/" + child + ":" + rule.target + "@" + rule.base;
            if (rule.type != OffsetByte) text += " type " + std::to_string(rule.type);
            if (!rule.returnOnFinish) text += " in line";
            rules.push_back(text);
        }
    });
    return rules;
}

std::vector<std::string> markersOf(const DVDFieldDesc& root) {
    std::vector<std::string> markers;
    forEachDesc(root, [&markers](const DVDFieldDesc& d) {
        if (d.marker) markers.push_back(d.name);
    });
    return markers;
}

TEST(TitleSetTables, BuildersReplaceTheirDescriptionAndDeclareOnlyTheirRules) {
    struct Case {
        Builder build;
        const char* root;
        int children;
        int descendants;
        std::vector<std::string> markers;
        std::vector<std::string> rules;
    } cases[] = {
        {createVTSI_MAT, "vtsi_mat", 37, 41, {}, {}},
        {createVTS_PTT_SRPT, "vts_ptt_srpt", 4, 9, {"num_titles"}, {"ptt_full/ptt:offset@num_titles"}},
        {createVTS_VOBU_ADMAP, "vts_vobu_admap", 2, 3, {}, {}},
        {createVTS_TMAPT, "vts_tmapt", 4, 12, {"num_pc"}, {"tmap_full/tmap:offset@num_pc"}},
        {createVMG_VTS_ATRT,
         "vmg_vts_atrt",
         4,
         31,
         {"num_vts"},
         {"vts_atrt_full/vts_atrt:start_byte@num_vts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        DVDFieldDesc fresh;
        c.build(fresh);
        EXPECT_EQ(fresh.name, c.root);
        EXPECT_EQ(fresh.kind, Fields);
        EXPECT_EQ(fresh.getFieldCount(), c.children);
        EXPECT_EQ(descendantCount(fresh), c.descendants);
        EXPECT_EQ(markersOf(fresh), c.markers);
        EXPECT_EQ(rulesOf(fresh), c.rules);

        // Whatever the description held goes; a second build into it changes nothing.
        DVDFieldDesc reused = DVDFieldDesc::fieldsField("old", "old table");
        reused.marker = true;
        reused.defaultValue = 5;
        reused.arraySize = ArraySize("n", 4, 4, 2);
        reused.addIntField("ptr", "", 4, DVDOffset("ptr", OffsetSector, false));
        c.build(reused);
        c.build(reused);
        EXPECT_TRUE(sameDesc(fresh, reused));
    }
}

TEST(TitleSetTables, EnginePathsResolveOnAFullValue) {
    // `array` empty: the path is looked up from the root; else from element 0 of that array.
    struct Case {
        Builder build;
        const char* array;
        const char* path;
        DVDFieldType kind;
        int size;
    } cases[] = {
        {createVTSI_MAT, "", "last_sector_vts", Int, 4},
        {createVTSI_MAT, "", "last_sector_vtsi", Int, 4},
        {createVTSI_MAT, "", "last_byte_set", Int, 4},
        {createVTSI_MAT, "", "sector_vtsm_vobs", Int, 4},
        {createVTSI_MAT, "", "sector_vtst_vobs", Int, 4},
        {createVTSI_MAT, "", "sector_vts_ptt_srpt", Int, 4},
        {createVTSI_MAT, "", "sector_vts_pgci_ut", Int, 4},
        {createVTSI_MAT, "", "sector_vtsm_pgci_ut", Int, 4},
        {createVTSI_MAT, "", "sector_vts_tmapt", Int, 4},
        {createVTSI_MAT, "", "sector_vtsm_c_adt", Int, 4},
        {createVTSI_MAT, "", "sector_vtsm_vobu_admap", Int, 4},
        {createVTSI_MAT, "", "sector_vts_c_adt", Int, 4},
        {createVTSI_MAT, "", "sector_vts_vobu_admap", Int, 4},
        {createVTSI_MAT, "", "video_attr_menu", Int, 2},
        {createVTSI_MAT, "", "num_audio_menu", Int, 1},
        {createVTSI_MAT, "", "audio_array_menu", Array, 8},
        {createVTSI_MAT, "", "num_subpic_menu", Int, 1},
        {createVTSI_MAT, "", "subpic_attr", Int, 6},
        {createVTSI_MAT, "", "video_attr_title", Int, 2},
        {createVTSI_MAT, "", "num_audio_title", Int, 1},
        {createVTSI_MAT, "", "audio_array_title", Array, 8},
        {createVTSI_MAT, "", "num_subpic_title", Int, 1},
        {createVTSI_MAT, "", "title_sub_attr", Array, 32},
        {createVTSI_MAT, "", "multi_channel_ext", Array, 4},
        {createVTS_PTT_SRPT, "", "num_titles", Int, 2},
        {createVTS_PTT_SRPT, "", "last_byte", Int, 4},
        {createVTS_PTT_SRPT, "", "ptt_array", Array, 0},
        {createVTS_PTT_SRPT, "ptt_array", "offset", Int, 4},
        {createVTS_PTT_SRPT, "ptt_array", "ptt", Fields, 0},
        {createVTS_PTT_SRPT, "ptt_array", "ptt.pgcn", Int, 2},
        {createVTS_PTT_SRPT, "ptt_array", "ptt.pgn", Int, 2},
        {createVTS_VOBU_ADMAP, "", "last_byte", Int, 4},
        {createVTS_VOBU_ADMAP, "", "vob_sectors", Array, 0},
        {createVTS_TMAPT, "", "num_pc", Int, 2},
        {createVTS_TMAPT, "", "last_byte", Int, 4},
        {createVTS_TMAPT, "", "tmaps", Array, 0},
        {createVTS_TMAPT, "tmaps", "offset", Int, 4},
        {createVTS_TMAPT, "tmaps", "tmap", Fields, 0},
        {createVTS_TMAPT, "tmaps", "tmap.time_unit", Int, 1},
        {createVTS_TMAPT, "tmaps", "tmap.num_entries", Int, 2},
        {createVTS_TMAPT, "tmaps", "tmap.sector_offsets", Array, 0},
        {createVMG_VTS_ATRT, "", "num_vts", Int, 2},
        {createVMG_VTS_ATRT, "", "last_byte", Int, 4},
        {createVMG_VTS_ATRT, "", "vts_atrt_full", Array, 0},
        {createVMG_VTS_ATRT, "vts_atrt_full", "start_byte", Int, 4},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt", Fields, 0},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.last_byte", Int, 4},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.application_type", Int, 4},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.video_attr_menu", Int, 2},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.num_audio_menu", Int, 1},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.audio_array_menu", Array, 8},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.num_subpic_menu", Int, 1},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.subpic_attr", Int, 6},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.video_attr_title", Int, 2},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.num_audio_title", Int, 1},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.audio_array_title", Array, 8},
        {createVMG_VTS_ATRT, "vts_atrt_full", "vts_atrt.num_subpic_title", Int, 1},
    };
    for (const Case& c : cases) {
        DVDField root = fullValue(c.build);
        SCOPED_TRACE(root.desc.name + " " + c.array + " " + c.path);
        DVDField* from = &root;
        if (*c.array) {
            DVDField* array = root.getNamedValue(c.array);
            ASSERT_NE(array, nullptr);
            from = array->appendElement();
            ASSERT_NE(from, nullptr);
        }
        DVDField* field = from->getNamedValue(c.path);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->desc.kind, c.kind);
        EXPECT_EQ(field->desc.size, c.size);
        if (c.kind == Array && c.size > 0) {
            EXPECT_EQ(field->getArrayCount(), c.size);
        }
    }

    // Elements are reached by index: the engine sets the first audio element of each block.
    DVDField mat = fullValue(createVTSI_MAT);
    EXPECT_NE(mat.getNamedArrayValue("audio_array_menu", 0), nullptr);
    EXPECT_NE(mat.getNamedArrayValue("audio_array_title", 7), nullptr);
    EXPECT_EQ(mat.getNamedArrayValue("audio_array_title", 8), nullptr);
    DVDField tmapt = fullValue(createVTS_TMAPT);
    DVDField* map = tmapt.getNamedValue("tmaps")->appendElement();
    ASSERT_NE(map->getNamedValue("tmap.sector_offsets")->appendElement(), nullptr);
    EXPECT_EQ(map->getNamedArrayCount("tmap.sector_offsets"), 1);
}

TEST(VtsiMat, GoldenSectorFromTheDescriptionAlone) {
    DVDField mat = fullValue(createVTSI_MAT);
    EXPECT_EQ(layOut(mat), 824);
    EXPECT_EQ(mat.getLastByte(), 823);
    EXPECT_EQ(mat.sectorSize(), 1);
    // Not a "last_byte" field: the last-byte pass leaves the sector-long end address alone.
    EXPECT_EQ(mat.getNamedInt("last_byte_set"), 2047);

    ScratchDir dir;
    Bytes file = dir.writeAndRead(mat, "VTS_01_0.IFO");
    Bytes expected(2048, 0);
    const std::string id = "DVDVIDEO-VTS";
    std::copy(id.begin(), id.end(), expected.begin());
    expected[33] = 0x11; // format version 1.1
    expected[130] = 0x07;
    expected[131] = 0xFF;
    EXPECT_EQ(file, expected);
}

TEST(VtsiMat, FieldsSitAtTheirBytesAndFixedArraysAreWrittenWhole) {
    struct Case {
        const char* name;
        int first;
        int last;
    } cases[] = {
        {"last_sector_vts", 12, 15},          {"last_sector_vtsi", 28, 31},
        {"last_byte_set", 128, 131},          {"sector_vtsm_vobs", 192, 195},
        {"sector_vtst_vobs", 196, 199},       {"sector_vts_ptt_srpt", 200, 203},
        {"sector_vts_pgci_ut", 204, 207},     {"sector_vtsm_pgci_ut", 208, 211},
        {"sector_vts_tmapt", 212, 215},       {"sector_vtsm_c_adt", 216, 219},
        {"sector_vtsm_vobu_admap", 220, 223}, {"sector_vts_c_adt", 224, 227},
        {"sector_vts_vobu_admap", 228, 231},  {"video_attr_menu", 256, 257},
        {"num_audio_menu", 259, 259},         {"audio_array_menu", 260, 323},
        {"num_subpic_menu", 341, 341},        {"subpic_attr", 342, 347},
        {"video_attr_title", 512, 513},       {"num_audio_title", 515, 515},
        {"audio_array_title", 516, 579},      {"num_subpic_title", 597, 597},
        {"title_sub_attr", 598, 789},         {"multi_channel_ext", 792, 823},
    };
    DVDField mat = fullValue(createVTSI_MAT);
    layOut(mat);
    for (const Case& c : cases) {
        const DVDField* f = mat.getNamedValue(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->filePosition, c.first) << c.name;
        EXPECT_EQ(f->getLastByte(), c.last) << c.name;
    }

    mat.setNamedInt("subpic_attr", 1);
    mat.setNamedInt("sector_vts_ptt_srpt", 1);
    const char* arrays[] = {"audio_array_menu", "audio_array_title", "title_sub_attr", "multi_channel_ext"};
    for (const char* name : arrays) {
        DVDField* array = mat.getNamedValue(name);
        for (DVDField& element : array->children)
            element.value = -1; // every bit of its width
    }
    Bytes bytes = written(mat, 824);
    EXPECT_EQ(slice(bytes, 342, 6), (Bytes{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(slice(bytes, 200, 4), (Bytes{0, 0, 0, 1}));
    struct Range {
        size_t first;
        size_t last;
        uint8_t byte;
    } ranges[] = {
        {259, 259, 0}, {260, 323, 0xFF}, {324, 340, 0}, {348, 515, 0},    {516, 579, 0xFF},
        {580, 597, 0}, {598, 789, 0xFF}, {790, 791, 0}, {792, 823, 0xFF},
    };
    for (const Range& r : ranges) {
        for (size_t i = r.first; i <= r.last; ++i)
            ASSERT_EQ(bytes[i], r.byte) << "byte " << i;
    }
}

// Appends one title to a part-of-title table, as the engine does.
void addTitle(DVDField& srpt, uint64_t pgcn, uint64_t pgn) {
    DVDField* title = srpt.getNamedValue("ptt_array")->appendElement();
    title->setNamedInt("ptt.pgcn", pgcn);
    title->setNamedInt("ptt.pgn", pgn);
}

TEST(VtsPttSrpt, GoldenBytes) {
    struct Case {
        int titles;
        Bytes bytes;
    } cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0x07}},
        {1, {0, 1, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0x0C, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        DVDField srpt = fullValue(createVTS_PTT_SRPT);
        srpt.setNamedInt("num_titles", 9); // layout counts the titles itself
        for (int i = 0; i < c.titles; ++i)
            addTitle(srpt, 1, 1);
        EXPECT_EQ(layOutAndWrite(srpt), c.bytes) << c.titles;
    }
}

// Places a table `at` bytes into an otherwise empty file, or on sector 1 when `at` is negative,
// the way the engine places the tables of an IFO file behind their pointers.
DVDField inFile(const DVDField& table, int at) {
    DVDFieldDesc file = DVDFieldDesc::fieldsField("file", "");
    if (at < 0) {
        file.addIntField(4, "sector", "", noOffset());
        file.addField(table.desc, DVDOffset("sector", OffsetSector, false));
    } else {
        if (at > 0) file.addPaddingField(at, noOffset());
        file.addField(table.desc, noOffset());
    }
    DVDField value(file, true);
    value.children.back() = table;
    return value;
}

TEST(VtsPttSrpt, PartEntriesFollowThePointersWhereverTheTableStarts) {
    for (int at : {0, 37, -1}) {
        SCOPED_TRACE(at);
        DVDField srpt = fullValue(createVTS_PTT_SRPT);
        addTitle(srpt, 1, 1);
        addTitle(srpt, 2, 3);
        DVDField file = inFile(srpt, at);
        Bytes bytes = layOutAndWrite(file);
        DVDField& t = file.children.back();
        size_t p = static_cast<size_t>(t.filePosition);
        EXPECT_EQ(p, at < 0 ? 2048u : static_cast<size_t>(at));
        EXPECT_EQ(t.getNamedArrayValue("ptt_array", 0)->getNamedInt("offset"), 16);
        EXPECT_EQ(t.getNamedArrayValue("ptt_array", 1)->getNamedInt("offset"), 20);
        EXPECT_EQ(bytes.size(), p + 24);
        EXPECT_EQ(slice(bytes, p, 24),
                  (Bytes{0, 2, 0, 0, 0, 0, 0, 23, 0, 0, 0, 16, 0, 0, 0, 20, 0, 1, 0, 1, 0, 2, 0, 3}));
    }
}

TEST(VobuAdmap, EndAddressDoublesAsTheCount) {
    for (int n : {0, 1, 1000}) {
        SCOPED_TRACE(n);
        DVDField map = fullValue(createVTS_VOBU_ADMAP);
        for (int i = 0; i < n; ++i)
            map.getNamedValue("vob_sectors")->appendElement()->value = 7 * i;
        DVDFieldIO io;
        EXPECT_EQ(io.setOffsets(map, 0), 4 + 4 * n);
        EXPECT_EQ(map.getNamedInt("last_byte"), 4 * n + 4); // the count formula's value
        io.setLastBytes(map);
        EXPECT_EQ(map.getNamedInt("last_byte"), 4 * n + 3); // the end address that is written
        Bytes bytes = written(map, 4 + 4 * n);
        uint64_t lastByte = bigEndianAt(bytes, 0, 4);
        EXPECT_EQ(lastByte, static_cast<uint64_t>(4 * n + 3));
        EXPECT_EQ((lastByte + 1 - 4) % 4, 0u); // libdvdread refuses any other length
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(bigEndianAt(bytes, 4 + 4 * i, 4), static_cast<uint64_t>(7 * i));
    }

    DVDField one = fullValue(createVTS_VOBU_ADMAP);
    one.getNamedValue("vob_sectors")->appendElement();
    EXPECT_EQ(layOutAndWrite(one), (Bytes{0, 0, 0, 7, 0, 0, 0, 0}));

    DVDField big = fullValue(createVTS_VOBU_ADMAP);
    for (int i = 0; i < 1000; ++i)
        big.getNamedValue("vob_sectors")->appendElement();
    DVDField file = inFile(big, -1);
    Bytes bytes = layOutAndWrite(file);
    EXPECT_EQ(slice(bytes, 2048, 4), (Bytes{0, 0, 0x0F, 0xA3}));
    EXPECT_EQ(file.sectorSize(), 3); // the pointer's sector and two of the map
}

// Appends one time map with its entries to a time map table, as the engine does.
void addTimeMap(DVDField& tmapt, uint64_t timeUnit, const std::vector<uint64_t>& entries) {
    DVDField* map = tmapt.getNamedValue("tmaps")->appendElement();
    map->setNamedInt("tmap.time_unit", timeUnit);
    map->setNamedInt("tmap.num_entries", 99); // layout counts the entries itself
    DVDField* offsets = map->getNamedValue("tmap.sector_offsets");
    for (uint64_t e : entries)
        offsets->appendElement()->value = static_cast<int64_t>(e);
}

TEST(VtsTmapt, GoldenBytes) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint64_t>> maps;
        Bytes bytes;
    } cases[] = {
        {"no map", {}, {0, 0, 0, 0, 0, 0, 0, 0x07}},
        {"entries 5 and 9", {{5, 9}}, {0, 1, 0, 0, 0, 0, 0, 0x17, 0, 0, 0, 0x0C,
                                       1, 0, 0, 2, 0, 0, 0, 5,    0, 0, 0, 9}},
        {"a map without entries", {{}}, {0, 1, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0x0C, 1, 0, 0, 0}},
        {"top bit kept", {{0x80000005}}, {0, 1,    0, 0, 0, 0, 0,    0x13, 0, 0,
                                          0, 0x0C, 1, 0, 0, 1, 0x80, 0,    0, 5}},
    };
    for (const Case& c : cases) {
        DVDField tmapt = fullValue(createVTS_TMAPT);
        tmapt.setNamedInt("num_pc", 7); // layout counts the maps itself
        for (const auto& entries : c.maps)
            addTimeMap(tmapt, 1, entries);
        EXPECT_EQ(layOutAndWrite(tmapt), c.bytes) << c.what;
    }
}

TEST(VtsTmapt, MapsFollowThePointersWhereverTheTableStarts) {
    for (int at : {0, 37, -1}) {
        SCOPED_TRACE(at);
        DVDField tmapt = fullValue(createVTS_TMAPT);
        addTimeMap(tmapt, 1, {3, 4, 5});
        addTimeMap(tmapt, 2, {6});
        DVDField file = inFile(tmapt, at);
        Bytes bytes = layOutAndWrite(file);
        DVDField& t = file.children.back();
        size_t p = static_cast<size_t>(t.filePosition);
        EXPECT_EQ(t.getNamedInt("last_byte"), 39);
        EXPECT_EQ(t.getNamedArrayValue("tmaps", 0)->getNamedInt("tmap.num_entries"), 3);
        ASSERT_EQ(bytes.size(), p + 40);
        EXPECT_EQ(slice(bytes, p, 40),
                  (Bytes{0, 2, 0, 0, 0, 0, 0, 39, 0, 0, 0, 16, 0, 0, 0, 32, 1, 0, 0, 3,
                         0, 0, 0, 3, 0, 0, 0, 4,  0, 0, 0, 5,  2, 0, 0, 1,  0, 0, 0, 6}));
    }
}

TEST(TitleSetFile, TablesLandOnTheSectorsTheirPointersName) {
    // The title set file as the engine composes it, with the tables these builders make.
    DVDFieldDesc mat, srpt, tmapt, menuMap, titleMap;
    createVTSI_MAT(mat);
    createVTS_PTT_SRPT(srpt);
    createVTS_TMAPT(tmapt);
    createVTS_VOBU_ADMAP(menuMap);
    menuMap.name = "vtsm_vobu_admap";
    createVTS_VOBU_ADMAP(titleMap);
    DVDFieldDesc ifo = DVDFieldDesc::fieldsField("V_xx_0.IFO", "Video Title Set");
    DVDOffset fixed;
    fixed.type = OffsetFixed;
    ifo.addField(mat, fixed);
    ifo.addField(srpt, DVDOffset("vtsi_mat.sector_vts_ptt_srpt", OffsetSector, false));
    ifo.addField(tmapt, DVDOffset("vtsi_mat.sector_vts_tmapt", OffsetSector, false));
    ifo.addField(menuMap, DVDOffset("vtsi_mat.sector_vtsm_vobu_admap", OffsetSector, false));
    ifo.addField(titleMap, DVDOffset("vtsi_mat.sector_vts_vobu_admap", OffsetSector, false));

    DVDField value(ifo, true);
    DVDField* title = value.getNamedValue("vts_ptt_srpt.ptt_array")->appendElement();
    title->setNamedInt("ptt.pgcn", 1);
    title->setNamedInt("ptt.pgn", 1);
    addTimeMap(*value.getNamedValue("vts_tmapt"), 1, {3, 5 | 0x80000000});
    DVDField* sectors = value.getNamedValue("vts_vobu_admap.vob_sectors");
    for (int i = 0; i < 1000; ++i)
        sectors->appendElement()->value = i;
    layOut(value);
    ScratchDir dir;
    Bytes file = dir.writeAndRead(value, "VTS_01_0.IFO");

    ASSERT_EQ(file.size(), 6u * 2048); // four tables behind the first sector, the last one two long
    struct Case {
        const char* pointer;
        size_t at;
        uint64_t sector;
        Bytes head;
    } cases[] = {
        {"vtsi_mat.sector_vts_ptt_srpt", 200, 1, {0, 1, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0x0C, 0, 1, 0, 1}},
        {"vtsi_mat.sector_vts_tmapt", 212, 2, {0, 1, 0, 0, 0, 0, 0, 0x17, 0, 0, 0, 0x0C, 1, 0, 0, 2}},
        {"vtsi_mat.sector_vtsm_vobu_admap", 220, 3, {0, 0, 0, 3}},
        {"vtsi_mat.sector_vts_vobu_admap", 228, 4, {0, 0, 0x0F, 0xA3, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value.getNamedInt(c.pointer), static_cast<int64_t>(c.sector)) << c.pointer;
        EXPECT_EQ(bigEndianAt(file, c.at, 4), c.sector) << c.pointer;
        EXPECT_EQ(slice(file, c.sector * 2048, c.head.size()), c.head) << c.pointer;
    }
    EXPECT_EQ(slice(file, 2 * 2048 + 20, 4), (Bytes{0x80, 0, 0, 5}));
    EXPECT_EQ(bigEndianAt(file, 128, 4), 2047u);

    // libdvdread refuses a part entry that names program chain or program 0.
    size_t ptt = 2048 + bigEndianAt(file, 2048 + 8, 4);
    EXPECT_NE(bigEndianAt(file, ptt, 2), 0u);
    EXPECT_NE(bigEndianAt(file, ptt + 2, 2), 0u);
}

} // namespace
