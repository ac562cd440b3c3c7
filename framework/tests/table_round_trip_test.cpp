// Every table a disc holds survives layout, writing and reading back with the same values,
// counts and positions: the reader and the writer agree on each builder's layout.
#include <gtest/gtest.h>

#include <functional>

#include "dvd_nav.h"
#include "dvd_tables_atrt.h"
#include "dvd_tables_vts.h"
#include "ifo_table_bytes.h"

namespace {

using namespace ifo_test;

struct Case {
    const char* name;
    void (*build)(DVDFieldDesc&);
    std::function<void(DVDField&)> fill;
};

TEST(TableRoundTrip, EveryBuilderReadsBackWhatWasWritten) {
    const Case cases[] = {
        {"vtsi_mat", createVTSI_MAT,
         [](DVDField& t) {
             t.setNamedInt("last_sector_vts", 100303);
             t.setNamedInt("video_attr_title", 0x5E00);
             t.getNamedArrayValue("audio_array_title", 0)->value = 0x04C2656E00000000;
         }},
        {"vts_ptt_srpt", createVTS_PTT_SRPT,
         [](DVDField& t) {
             for (int i = 1; i <= 3; ++i) {
                 DVDField* e = append(t, "ptt_array");
                 e->setNamedInt("ptt.pgcn", i);
                 e->setNamedInt("ptt.pgn", 1);
             }
         }},
        {"vts_vobu_admap", createVTS_VOBU_ADMAP,
         [](DVDField& t) {
             for (int i = 0; i < 700; ++i)
                 append(t, "vob_sectors")->value = 7 * i;
         }},
        {"vts_tmapt", createVTS_TMAPT,
         [](DVDField& t) {
             for (int m = 0; m < 2; ++m) {
                 DVDField* map = append(t, "tmaps");
                 map->setNamedInt("tmap.time_unit", 1);
                 for (int i = 0; i < 3 - 2 * m; ++i)
                     append(*map, "tmap.sector_offsets")->value = 10 * i + 0x80000000u * (i == 2);
             }
         }},
        {"vmg_vts_atrt", createVMG_VTS_ATRT,
         [](DVDField& t) {
             for (int i = 0; i < 2; ++i)
                 append(t, "vts_atrt_full")->setNamedInt("vts_atrt.video_attr_title", 0x4E00 + i);
         }},
        {"pci", createPCI,
         [](DVDField& t) {
             t.setNamedInt("sector_num", 1234);
             t.setNamedInt("btn_md", 0x2120);
             t.setNamedInt("btn_ns", 2);
             t.getNamedArrayValue("button_array", 1)->setNamedInt("command", 0x7101000F0000000Dull);
         }},
        {"dsi", createDSI,
         [](DVDField& t) {
             t.setNamedInt("sector_num", 1234);
             t.setNamedInt("vobu_end_offset", 99);
             t.getNamedArrayValue("sri_fwda_array", 18)->value = 0xBFFFFFFF;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DVDFieldDesc desc;
        c.build(desc);
        DVDField table(desc, true);
        c.fill(table);
        std::vector<uint8_t> bytes = writeTable(table);
        expectSameValues(table, readTable(desc, bytes), "");
    }
}

} // namespace
