// IFO files composed from the table builders, written like the engine writes them, opened by
// libdvdread: what a player's reader accepts is the judge, not our own reader.
#include <gtest/gtest.h>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <cstdarg>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd_field_io.h"
#include "dvd_tables_atrt.h"
#include "dvd_tables_pgc.h"
#include "dvd_tables_vmg.h"
#include "dvd_tables_vts.h"
#include "filemanager.h"
#include "scratch_folder.h"

namespace {

std::vector<std::string> readerMessages;

void collect(void*, dvd_logger_level_t, const char* format, va_list args) {
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    readerMessages.emplace_back(line);
}

const dvd_logger_cb kLogger = {collect};

DVDField* append(DVDField& tree, const std::string& path) {
    DVDField* array = tree.getNamedValue(path);
    EXPECT_NE(array, nullptr) << path;
    return array ? array->appendElement() : nullptr;
}

DVDFieldDesc table(void (*builder)(DVDFieldDesc&), const char* rename = nullptr) {
    DVDFieldDesc d;
    builder(d);
    if (rename) d.name = rename;
    return d;
}

// VIDEO_TS.IFO: the header with the first-play chain at byte 1024, the title table and the
// title-set attribute table, each on a sector of its own.
DVDField composeVMG() {
    DVDFieldDesc mat = table(createVMGM_MAT);
    DVDFieldDesc firstPlay;
    createPGC(firstPlay, false);
    mat.addField(firstPlay, DVDOffset("first_play_start", OffsetByte, false));
    DVDFieldDesc file = DVDFieldDesc::fieldsField("VIDEO_TS.IFO", "Main Video File");
    DVDOffset fixed;
    fixed.type = OffsetFixed;
    file.addField(mat, fixed);
    file.addField(table(createVMG_PTT_SRPT), DVDOffset("vmgm_mat.sector_vmg_ptt_srpt", OffsetSector, false));
    file.addField(table(createVMG_VTS_ATRT), DVDOffset("vmgm_mat.sector_vmg_vts_atrt", OffsetSector, false));
    DVDField vmg(file, true);

    DVDField* title = append(vmg, "vmg_ptt_srpt.titles");
    title->setNamedInt("playback_type", 0x3C);
    title->setNamedInt("num_angles", 1);
    title->setNamedInt("num_chapters", 1);
    title->setNamedInt("video_title_set", 1);
    title->setNamedInt("title_number", 1);
    title->setNamedInt("sector_address", 8);
    append(vmg, "vmg_vts_atrt.vts_atrt_full")->setNamedInt("vts_atrt.video_attr_title", 0x5E00);
    vmg.setNamedInt("vmgm_mat.num_vts", 1);
    return vmg;
}

// VTS_01_0.IFO: header, part-of-title table, one chain of one program and one cell, the cell
// table and the VOBU map.
DVDField composeVTS() {
    DVDFieldDesc file = DVDFieldDesc::fieldsField("V_xx_0.IFO", "Video Title Set");
    DVDOffset fixed;
    fixed.type = OffsetFixed;
    file.addField(table(createVTSI_MAT), fixed);
    file.addField(table(createVTS_PTT_SRPT), DVDOffset("vtsi_mat.sector_vts_ptt_srpt", OffsetSector, false));
    file.addField(table(createVTS_PGCI_UT), DVDOffset("vtsi_mat.sector_vts_pgci_ut", OffsetSector, false));
    file.addField(table(createVTS_C_ADT), DVDOffset("vtsi_mat.sector_vts_c_adt", OffsetSector, false));
    file.addField(table(createVTS_VOBU_ADMAP, "vts_vobu_admap"),
                  DVDOffset("vtsi_mat.sector_vts_vobu_admap", OffsetSector, false));
    DVDField vts(file, true);

    vts.setNamedInt("vtsi_mat.video_attr_title", 0x5E00);
    DVDField* ptt = append(vts, "vts_ptt_srpt.ptt_array");
    ptt->setNamedInt("ptt.pgcn", 1);
    ptt->setNamedInt("ptt.pgn", 1);

    DVDField* chain = append(vts, "vts_pgci_ut.vts_chains");
    chain->setNamedInt("category_title_num", 0x81);
    DVDField* pgc = chain->getNamedValue("pgc");
    append(*pgc, "program_map")->value = 1;
    DVDField* cell = append(*pgc, "playback");
    cell->setNamedInt("entry_sector", 0);
    cell->setNamedInt("start_sector_last_vobu", 0);
    cell->setNamedInt("last_sector", 99);
    DVDField* position = append(*pgc, "cell_position");
    position->setNamedInt("vob_id", 1);
    position->setNamedInt("cell_id", 1);

    DVDField* address = append(vts, "vts_c_adt.cells");
    address->setNamedInt("vob_id", 1);
    address->setNamedInt("cell_id", 1);
    address->setNamedInt("start_sector", 0);
    address->setNamedInt("end_sector", 99);
    append(vts, "vts_vobu_admap.vob_sectors")->value = 0;
    return vts;
}

// Lays out, fills the sector sizes the way the engine does, and writes the file.
void writeIFO(DVDField& tree, const char* header, const char* lastSector, const char* lastInfoSector,
              const char* vobs, JXFileManager& manager, const JXFileDescImpl& dir, const char* name) {
    DVDFieldIO io;
    io.setOffsets(tree, 0);
    io.setLastBytes(tree);
    int sectors = tree.sectorSize();
    tree.setNamedInt(std::string(header) + "." + lastInfoSector, sectors - 1);
    tree.setNamedInt(std::string(header) + "." + lastSector, 2 * sectors + 100 - 1);
    if (vobs) tree.setNamedInt(std::string(header) + "." + vobs, sectors);
    std::unique_ptr<JXFileDescImpl> file = manager.getFile(name, dir);
    io.writeFieldToFile(tree, file);
}

TEST(IFOFilesOpenWithLibdvdread, VideoManagerAndTitleSet) {
    ScratchFolder scratch;
    JXFileManagerStd manager(scratch.path().c_str());
    std::unique_ptr<JXFileDescImpl> videoTS = manager.createDirectory("VIDEO_TS");

    DVDField vmg = composeVMG();
    writeIFO(vmg, "vmgm_mat", "last_sector_vmg", "last_sector_vmgi", nullptr, manager, *videoTS,
             "VIDEO_TS.IFO");
    DVDField vts = composeVTS();
    writeIFO(vts, "vtsi_mat", "last_sector_vts", "last_sector_vtsi", "sector_vtst_vobs", manager, *videoTS,
             "VTS_01_0.IFO");

    readerMessages.clear();
    dvd_reader_t* dvd = DVDOpen2(nullptr, &kLogger, scratch.path().c_str());
    ASSERT_NE(dvd, nullptr);
    ifo_handle_t* vmgIfo = ifoOpen(dvd, 0);
    ifo_handle_t* vtsIfo = ifoOpen(dvd, 1);
    for (const std::string& m : readerMessages) {
        EXPECT_EQ(m.find("CHECK_VALUE failed"), std::string::npos) << m;
        EXPECT_EQ(m.find("Zero check failed"), std::string::npos) << m;
        EXPECT_EQ(m.find("Invalid IFO"), std::string::npos) << m;
    }
    ASSERT_NE(vmgIfo, nullptr);
    ASSERT_NE(vtsIfo, nullptr);

    EXPECT_EQ(vmgIfo->vmgi_mat->first_play_pgc, 1024u);
    EXPECT_EQ(vmgIfo->vmgi_mat->vmg_nr_of_title_sets, 1);
    ASSERT_NE(vmgIfo->first_play_pgc, nullptr);
    EXPECT_EQ(vmgIfo->first_play_pgc->palette[0], 0x108080u);
    EXPECT_EQ(vmgIfo->first_play_pgc->command_tbl_offset, 236);
    ASSERT_NE(vmgIfo->tt_srpt, nullptr);
    ASSERT_EQ(vmgIfo->tt_srpt->nr_of_srpts, 1);
    EXPECT_EQ(vmgIfo->tt_srpt->title[0].title_set_nr, 1);
    EXPECT_EQ(vmgIfo->tt_srpt->title[0].vts_ttn, 1);
    EXPECT_EQ(vmgIfo->tt_srpt->title[0].title_set_sector, 8u);
    EXPECT_EQ(vmgIfo->tt_srpt->title[0].nr_of_ptts, 1);
    ASSERT_NE(vmgIfo->vts_atrt, nullptr);
    EXPECT_EQ(vmgIfo->vts_atrt->nr_of_vtss, 1);

    ASSERT_NE(vtsIfo->vts_pgcit, nullptr);
    ASSERT_EQ(vtsIfo->vts_pgcit->nr_of_pgci_srp, 1);
    pgc_t* pgc = vtsIfo->vts_pgcit->pgci_srp[0].pgc;
    EXPECT_EQ(pgc->nr_of_programs, 1);
    ASSERT_EQ(pgc->nr_of_cells, 1);
    EXPECT_EQ(pgc->cell_playback[0].last_sector, 99u);
    EXPECT_EQ(pgc->cell_position[0].vob_id_nr, 1);
    ASSERT_NE(vtsIfo->vts_c_adt, nullptr);
    EXPECT_EQ(vtsIfo->vts_c_adt->cell_adr_table[0].last_sector, 99u);
    ASSERT_NE(vtsIfo->vts_ptt_srpt, nullptr);
    EXPECT_EQ(vtsIfo->vts_ptt_srpt->title[0].ptt[0].pgcn, 1);
    ASSERT_NE(vtsIfo->vts_vobu_admap, nullptr);
    EXPECT_EQ(vtsIfo->vtsi_mat->vtsi_last_sector + 1, vtsIfo->vtsi_mat->vtstt_vobs);

    ifoClose(vtsIfo);
    ifoClose(vmgIfo);
    DVDClose(dvd);
}

} // namespace
