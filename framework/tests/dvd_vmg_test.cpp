// The video manager's tables and the disc's sector addresses, judged by libdvdread where a
// player reads them; and the structure listing of the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dvd.h"
#include "dvdread_judge.h"
#include "engine_fixtures.h"
#include "jx.h"
#include "scratch_folder.h"

namespace {

class VMGTest : public ::testing::Test {
protected:
    void addMenu(int vts, const char* fixture, MovieFormat format = kMovieFormatNTSC) {
        auto file = fileFor(vobFixture(fixture));
        dvd.addMenuVOB(vts, file, format, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3,
                       kMovieSampleRate48k);
    }
    void addTitle(int vts, const char* fixture, MovieFormat format = kMovieFormatNTSC) {
        auto file = fileFor(vobFixture(fixture));
        dvd.addTitleVOB(vts, 1, file, format, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3,
                        kMovieSampleRate48k);
    }
    // Set 1: menu and title; sets 2 .. n: a title each.
    void application(int sets) {
        addMenu(1, "ntsc_menu.mpg");
        addTitle(1, "ntsc_title.mpg");
        for (int s = 2; s <= sets; ++s)
            addTitle(s, s % 2 ? "ntsc_silent.mpg" : "ntsc_title2.mpg");
    }
    void compute() {
        dvd.resetTables();
        dvd.calculateVMGIOffsets(dvd.vmg);
    }
    std::vector<uint64_t> commands(const std::string& path) {
        std::vector<uint64_t> values;
        const DVDField* array = dvd.vmg.getNamedValue(path);
        EXPECT_NE(array, nullptr) << path;
        if (array)
            for (const DVDField& command : array->children)
                values.push_back(static_cast<uint64_t>(command.value));
        return values;
    }
    std::vector<uint64_t> titleMenuCommands() {
        DVDField* unit = dvd.vmg.getNamedArrayValue("vmgm_pgci_ut.lu_array", 0);
        EXPECT_NE(unit, nullptr);
        if (!unit) return {};
        DVDField* chain = unit->getNamedArrayValue("vtsm_lu.pgc_array", 0);
        std::vector<uint64_t> values;
        for (const DVDField& command : chain->getNamedValue("pgc.command_table.pre_commands")->children)
            values.push_back(static_cast<uint64_t>(command.value));
        return values;
    }
    DVDField& title(int index) { return *dvd.vmg.getNamedArrayValue("vmg_ptt_srpt.titles", index); }
    // Writes VIDEO_TS.IFO and every title set's IFO under scratch/VIDEO_TS.
    void writeIFOs() {
        std::filesystem::create_directories(scratch.file("VIDEO_TS"));
        auto vmgFile = fileFor(scratch.file("VIDEO_TS/VIDEO_TS.IFO"));
        dvd.writeFieldToFile(dvd.vmg, vmgFile);
        for (size_t i = 0; i < dvd.videoTitleSets.size(); ++i) {
            auto file = fileFor(scratch.file("VIDEO_TS/" + vtsName(static_cast<int>(i) + 1, 0, "IFO")));
            dvd.writeFieldToFile(dvd.videoTitleSets[i].ifo, file);
        }
    }

    ScratchFolder scratch;
    LineLogger logger;
    DVD dvd{&logger};
};

const uint64_t kTitleMenuHead[] = {0x7100000200000000ull, 0x7100000100010000ull, 0x3026000101830F02ull,
                                   0x3026000101870F01ull};
constexpr uint64_t kTitleMenuTail = 0x3006000101870000ull;

TEST_F(VMGTest, OneSetWithMenuAndTitle) {
    application(1);
    compute();
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.num_vts"), 1);
    EXPECT_EQ(dvd.vmg.getNamedString("vmgm_mat.provider_id"), "MARLOVEX");
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.pgc.playback_time"), 0xC0) << "0 s, rate code 3";
    EXPECT_EQ(commands("vmgm_mat.pgc.command_table.pre_commands"),
              (std::vector<uint64_t>{0x7100000200010000ull, 0x3006000000420000ull}));
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_pgci_ut.num_lu"), 1);
    DVDField& unit = *dvd.vmg.getNamedArrayValue("vmgm_pgci_ut.lu_array", 0);
    EXPECT_EQ(unit.getNamedInt("menu_flags"), 0x80);
    EXPECT_EQ(unit.getNamedInt("language_code"), 0);
    ASSERT_EQ(unit.getNamedArrayCount("vtsm_lu.pgc_array"), 1);
    DVDField& chain = *unit.getNamedArrayValue("vtsm_lu.pgc_array", 0);
    EXPECT_EQ(chain.getNamedInt("category_title_num"), 0x82);
    EXPECT_EQ(chain.getNamedInt("pgc.num_cells"), 0);
    EXPECT_EQ(chain.getNamedInt("pgc.num_programs"), 0);
    EXPECT_EQ(chain.getNamedArrayValue("pgc.audio_status_array", 0)->value, 0);
    std::vector<uint64_t> menu(std::begin(kTitleMenuHead), std::end(kTitleMenuHead));
    menu.push_back(kTitleMenuTail);
    EXPECT_EQ(titleMenuCommands(), menu);

    ASSERT_EQ(dvd.vmg.getNamedInt("vmg_ptt_srpt.num_titles"), 1);
    EXPECT_EQ(title(0).getNamedInt("playback_type"), 0x3C);
    EXPECT_EQ(title(0).getNamedInt("num_angles"), 1);
    EXPECT_EQ(title(0).getNamedInt("num_chapters"), 1);
    EXPECT_EQ(title(0).getNamedInt("video_title_set"), 1);
    EXPECT_EQ(title(0).getNamedInt("title_number"), 1);
    EXPECT_EQ(dvd.vmg.getNamedInt("vmg_vts_atrt.num_vts"), 1);
    EXPECT_EQ(dvd.vmg.getNamedValue("vmg_vts_atrt.vts_atrt_full")
                  ->getArrayValue(0)
                  ->getNamedInt("vts_atrt.video_attr_title"),
              0x4E00);

    const int64_t S = dvd.vmg.sectorSize();
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.last_sector_vmg"), 2 * S - 1);
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.last_sector_vmgi"), S - 1);
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.sector_vmgm_vobs"), 0);
    EXPECT_EQ(title(0).getNamedInt("sector_address"), 2 * S);
}

TEST_F(VMGTest, TitleMenuDispatchesToEverySet) {
    application(3);
    compute();
    std::vector<uint64_t> menu(std::begin(kTitleMenuHead), std::end(kTitleMenuHead));
    for (uint64_t s : {2, 3}) {
        menu.push_back(0x7100000200000000ull | s << 16);
        menu.push_back(0x3026000100870F02ull | s << 24);
    }
    menu.push_back(kTitleMenuTail);
    EXPECT_EQ(titleMenuCommands(), menu);
    EXPECT_EQ(menu.size(), 9u);
    EXPECT_EQ(menu[4], 0x7100000200020000ull);
    EXPECT_EQ(menu[7], 0x3026000103870F02ull);

    // Titles start after the manager; each set adds its menu, two IFOs and its titles.
    const int64_t S = dvd.vmg.sectorSize();
    int64_t address = 2 * S;
    ASSERT_EQ(dvd.vmg.getNamedInt("vmg_ptt_srpt.num_titles"), 3);
    for (int i = 0; i < 3; ++i) {
        const VideoTitleSet& set = dvd.videoTitleSets[static_cast<size_t>(i)];
        EXPECT_EQ(title(i).getNamedInt("video_title_set"), i + 1);
        EXPECT_EQ(title(i).getNamedInt("title_number"), 1);
        EXPECT_EQ(title(i).getNamedInt("sector_address"), address);
        address += set.menuSectors + 2 * set.ifoSectors + set.titleSectors;
    }
}

TEST_F(VMGTest, AutoStartPlaysTitleOne) {
    application(1);
    dvd.setAutoStart(true);
    compute();
    EXPECT_EQ(commands("vmgm_mat.pgc.command_table.pre_commands"),
              (std::vector<uint64_t>{0x7100000200010000ull, 0x3002000000010000ull}));
    EXPECT_EQ(titleMenuCommands().size(), 5u);
}

TEST_F(VMGTest, FirstPlayTimeCarriesSetOnesRate) {
    addTitle(1, "pal_title.mpg", kMovieFormatPAL);
    addTitle(2, "ntsc_title.mpg");
    compute();
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.pgc.playback_time"), 0x40) << "0 s, rate code 1";
    EXPECT_FALSE(dvd.videoTitleSets[0].firstTitleVOB()->vobus.empty()) << "every VOB is scanned";
}

TEST_F(VMGTest, MenuOnlySetCountsButHasNoTitle) {
    addMenu(1, "ntsc_menu.mpg");
    addTitle(2, "ntsc_title.mpg");
    compute();
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.num_vts"), 2);
    ASSERT_EQ(dvd.vmg.getNamedInt("vmg_ptt_srpt.num_titles"), 1);
    EXPECT_EQ(title(0).getNamedInt("video_title_set"), 2);
    EXPECT_EQ(dvd.vmg.getNamedInt("vmg_vts_atrt.num_vts"), 2);
    const VideoTitleSet& menuSet = dvd.videoTitleSets[0];
    const int64_t S = dvd.vmg.sectorSize();
    EXPECT_EQ(title(0).getNamedInt("sector_address"),
              2 * S + menuSet.menuSectors + 2 * menuSet.ifoSectors + menuSet.titleSectors);
    EXPECT_EQ(menuSet.titleSectors, 0);
}

TEST_F(VMGTest, SectorsRoundUpPerVOBAndCountAManagerMenu) {
    application(2);
    dvd.videoTitleSets[1].vobs[0].size = 1073741825ull; // one byte into sector 524289
    dvd.vmgMenu.size = 3 * 2048 + 1;
    compute();
    EXPECT_EQ(dvd.videoTitleSets[1].titleSectors, 524289);
    const int64_t S = dvd.vmg.sectorSize();
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.sector_vmgm_vobs"), S);
    // Still the four tables: no menu cell table or VOBU map for VIDEO_TS.VOB.
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.sector_vmgm_c_adt"), 0);
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.sector_vmgm_vobu_admap"), 0);
    EXPECT_EQ(dvd.vmg.children.size(), 4u);
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.last_sector_vmg"), 2 * S + 4 - 1);
    EXPECT_EQ(title(0).getNamedInt("sector_address"), 2 * S + 4);
    EXPECT_EQ(dvd.videoTitleSets[1].ifo.getNamedInt("vtsi_mat.last_sector_vts"),
              2 * dvd.videoTitleSets[1].ifoSectors + 524289 - 1);
}

// With no title set the manager is still well formed: NTSC timing, no titles, the short menu.
TEST_F(VMGTest, NoTitleSets) {
    compute();
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.num_vts"), 0);
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.pgc.playback_time"), 0xC0);
    EXPECT_EQ(dvd.vmg.getNamedInt("vmg_ptt_srpt.num_titles"), 0);
    EXPECT_EQ(dvd.vmg.getNamedInt("vmg_vts_atrt.num_vts"), 0);
    std::vector<uint64_t> menu(std::begin(kTitleMenuHead), std::end(kTitleMenuHead));
    menu.push_back(kTitleMenuTail);
    EXPECT_EQ(titleMenuCommands(), menu);
    const int64_t S = dvd.vmg.sectorSize();
    EXPECT_EQ(dvd.vmg.getNamedInt("vmgm_mat.last_sector_vmg"), 2 * S - 1);
}

TEST_F(VMGTest, ScanErrorsReachTheCaller) {
    auto file = fileFor(scratch.write("broken.vob", std::string(4096, 'x')));
    dvd.addTitleVOB(1, 1, file, 0, 3, 0, 0, 0);
    dvd.resetTables();
    EXPECT_THROW(dvd.calculateVMGIOffsets(dvd.vmg), JXException);
}

// libdvdread opens VIDEO_TS.IFO without a complaint and reads back what was built.
TEST_F(VMGTest, LibdvdreadReadsTheVideoManager) {
    application(3);
    compute();
    writeIFOs();
    DVDReadJudge judge(scratch.path());
    ASSERT_NE(judge.dvd, nullptr);
    DVDReadJudge::IFO vmg = judge.open(0);
    ASSERT_NE(vmg, nullptr);
    ASSERT_NE(vmg->vmgi_mat, nullptr);
    EXPECT_EQ(vmg->vmgi_mat->vmg_nr_of_title_sets, 3);
    EXPECT_EQ(std::string(vmg->vmgi_mat->provider_identifier, 8), "MARLOVEX");
    EXPECT_EQ(vmg->vmgi_mat->vmg_last_sector, static_cast<uint32_t>(2 * dvd.vmg.sectorSize() - 1));
    ASSERT_NE(vmg->tt_srpt, nullptr);
    ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vmg->tt_srpt->title[i].title_set_nr, i + 1);
        EXPECT_EQ(vmg->tt_srpt->title[i].vts_ttn, 1);
        EXPECT_EQ(vmg->tt_srpt->title[i].nr_of_ptts, 1);
        EXPECT_EQ(vmg->tt_srpt->title[i].title_set_sector,
                  static_cast<uint32_t>(title(i).getNamedInt("sector_address")));
    }
    ASSERT_NE(vmg->first_play_pgc, nullptr);
    ASSERT_NE(vmg->first_play_pgc->command_tbl, nullptr);
    ASSERT_EQ(vmg->first_play_pgc->command_tbl->nr_of_pre, 2);
    const uint8_t jumpSS[8] = {0x30, 0x06, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(vmg->first_play_pgc->command_tbl->pre_cmds[1].bytes,
                                   vmg->first_play_pgc->command_tbl->pre_cmds[1].bytes + 8),
              std::vector<uint8_t>(jumpSS, jumpSS + 8));
    ASSERT_NE(vmg->pgci_ut, nullptr);
    ASSERT_EQ(vmg->pgci_ut->nr_of_lus, 1);
    EXPECT_EQ(vmg->pgci_ut->lu[0].exists, 0x80);
    const pgc_t* menu = vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc;
    EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].entry_id, 0x82);
    ASSERT_EQ(menu->command_tbl->nr_of_pre, 9);
    const std::vector<uint64_t> built = titleMenuCommands();
    for (int i = 0; i < 9; ++i) {
        uint64_t word = 0;
        for (int b = 0; b < 8; ++b)
            word = word << 8 | menu->command_tbl->pre_cmds[i].bytes[b];
        EXPECT_EQ(word, built[static_cast<size_t>(i)]) << i;
    }
    ASSERT_NE(vmg->vts_atrt, nullptr);
    EXPECT_EQ(vmg->vts_atrt->nr_of_vtss, 3);
    EXPECT_EQ(judge.complaints(), std::vector<std::string>());
}

// The listing gives each file its first sector in disc order, as the title addresses assume.
TEST_F(VMGTest, StructureListing) {
    application(2);
    compute();
    logger.lines.clear();
    dvd.dump();
    const int n = dvd.vmg.sectorSize();
    const VideoTitleSet& a = dvd.videoTitleSets[0];
    const VideoTitleSet& b = dvd.videoTitleSets[1];
    auto line = [](int sector, const std::string& name, int length) {
        char text[128];
        std::snprintf(text, sizeof text, "%06d:  %s (%i)", sector, name.c_str(), length);
        return std::string(text);
    };
    const int aStart = 2 * n;
    const int bStart = aStart + a.menuSectors + 2 * a.ifoSectors + a.titleSectors;
    const std::vector<std::string> expected = {
        "----- STRUCTURE ------",
        line(0, "VIDEO_TS.IFO", n),
        line(n, "VIDEO_TS.BUP", n),
        line(aStart, "VTS_01_0.IFO", a.ifoSectors),
        line(aStart + a.ifoSectors, "VTS_01_0.VOB", a.menuSectors),
        line(aStart + a.ifoSectors + a.menuSectors, "VTS_01_1.VOB", a.titleSectors),
        line(aStart + a.ifoSectors + a.menuSectors + a.titleSectors, "VTS_01_0.BUP", a.ifoSectors),
        line(bStart, "VTS_02_0.IFO", b.ifoSectors),
        line(bStart + b.ifoSectors, "VTS_02_1.VOB", b.titleSectors),
        line(bStart + b.ifoSectors + b.titleSectors, "VTS_02_0.BUP", b.ifoSectors),
        "----- VGMI ------",
        dvd.vmg.dump(),
        "----- VSTI (1) ------",
        a.ifo.dump(),
        "----- VSTI (2) ------",
        b.ifo.dump(),
    };
    EXPECT_EQ(logger.lines, expected);
    EXPECT_EQ(bStart, title(1).getNamedInt("sector_address"));

    dvd.vmgMenu.size = 5 * 2048;
    logger.lines.clear();
    dvd.dump();
    ASSERT_GE(logger.lines.size(), 4u);
    EXPECT_EQ(logger.lines[2], line(n, "VIDEO_TS.VOB", 5));
    EXPECT_EQ(logger.lines[3], line(n + 5, "VIDEO_TS.BUP", n));
}

} // namespace
