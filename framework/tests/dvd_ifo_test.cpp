// The title-set IFO: composition of the two IFO files, stream attributes, command arrays,
// program chains and the set's tables, judged by libdvdread where a player reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dvd.h"
#include "dvdread_judge.h"
#include "engine_fixtures.h"
#include "jx.h"
#include "pack_builder.h"
#include "playback_time.h"
#include "scratch_folder.h"

namespace {

std::vector<std::string> childNames(const DVDFieldDesc& desc) {
    std::vector<std::string> names;
    for (const DVDFieldDesc& child : desc.children)
        names.push_back(child.name);
    return names;
}

std::vector<uint64_t> commandsOf(DVDField& chain, const std::string& array) {
    std::vector<uint64_t> values;
    DVDField* commands = chain.getNamedValue("pgc.command_table." + array);
    EXPECT_NE(commands, nullptr);
    if (commands)
        for (const DVDField& command : commands->children)
            values.push_back(static_cast<uint64_t>(command.value));
    return values;
}

class IFOTest : public ::testing::Test {
protected:
    void addMenu(int vts, const std::string& path, MovieFormat format = kMovieFormatNTSC,
                 MovieAudioCodec audio = kMovieAudioAC3) {
        auto file = fileFor(path);
        dvd.addMenuVOB(vts, file, format, kMovieRatio16x9, kMovieSize720, audio, kMovieSampleRate48k);
    }
    void addTitle(int vts, const std::string& path, MovieFormat format = kMovieFormatNTSC,
                  MovieAudioCodec audio = kMovieAudioAC3) {
        auto file = fileFor(path);
        dvd.addTitleVOB(vts, 1, file, format, kMovieRatio16x9, kMovieSize720, audio, kMovieSampleRate48k);
    }
    // A menu sub-picture of the given pack count, with a recognisable palette and alphas.
    void attachPicture(VOBFile& vob, uint32_t sectors) {
        SubPicture& picture = vob.subPictures.emplace_back();
        picture.sectorCount = sectors;
        for (int i = 0; i < 16; ++i) {
            picture.colours[i] = 0x101010u * static_cast<uint32_t>(i) + 0x010203u;
            picture.alphas[i] = i / 15.0;
        }
        vob.size += 2048u * sectors;
    }
    // Computes every table from the builders' defaults, as a write does.
    void compute() {
        dvd.resetTables();
        dvd.calculateVMGIOffsets(dvd.vmg);
    }
    // Writes a value tree as scratch/VIDEO_TS/name; returns the folder that holds VIDEO_TS.
    std::string writeIFO(DVDField& tree, const std::string& name) {
        std::filesystem::create_directories(scratch.file("VIDEO_TS"));
        auto file = fileFor(scratch.file("VIDEO_TS/" + name));
        dvd.writeFieldToFile(tree, file);
        return scratch.path();
    }

    ScratchFolder scratch;
    LineLogger logger;
    DVD dvd{&logger};
};

TEST_F(IFOTest, EachFileHoldsItsTablesInOrder) {
    EXPECT_EQ(dvd.vmgDesc.name, "VIDEO_TS.IFO");
    EXPECT_EQ(dvd.vmgDesc.description, "Main Video File");
    EXPECT_EQ(childNames(dvd.vmgDesc),
              (std::vector<std::string>{"vmgm_mat", "vmg_ptt_srpt", "vmgm_pgci_ut", "vmg_vts_atrt"}));
    EXPECT_EQ(dvd.vmgDesc.children[0].children.back().name, "pgc");
    EXPECT_EQ(dvd.vtsDesc.name, "V_xx_0.IFO");
    EXPECT_EQ(dvd.vtsDesc.description, "Video Title Set");
    EXPECT_EQ(
        childNames(dvd.vtsDesc),
        (std::vector<std::string>{"vtsi_mat", "vts_ptt_srpt", "vts_pgci_ut", "vtsm_pgci_ut", "vts_tmapt",
                                  "vtsm_c_adt", "vtsm_vobu_admap", "vts_c_adt", "vts_vobu_admap"}));
    // The engine's values start without children.
    EXPECT_TRUE(dvd.vmg.children.empty());
    EXPECT_EQ(dvd.vmg.desc.name, "VIDEO_TS.IFO");
}

// Every sector-placed table starts on the sector after the previous table's end, so a table
// ending exactly on a sector boundary is followed by one empty sector.
void expectTablesOnNewSectors(DVDField& file, const char* header, const std::vector<std::string>& pointers) {
    ASSERT_EQ(file.children.size(), pointers.size() + 1);
    EXPECT_EQ(file.children[0].filePosition, 0);
    for (size_t i = 1; i < file.children.size(); ++i) {
        SCOPED_TRACE(file.children[i].desc.name);
        const int64_t previousEnd = file.children[i - 1].getLastByte() + 1;
        const int64_t sector = previousEnd / 2048 + 1;
        EXPECT_EQ(file.children[i].filePosition, sector * 2048);
        EXPECT_EQ(file.getNamedInt(std::string(header) + "." + pointers[i - 1]), sector);
    }
}

TEST_F(IFOTest, TablesStartOnNewSectors) {
    DVDField vmg(dvd.vmgDesc, true);
    dvd.setOffsets(vmg, 0);
    EXPECT_EQ(vmg.getNamedValue("vmgm_mat.pgc")->filePosition, 1024);
    EXPECT_EQ(vmg.getNamedInt("vmgm_mat.first_play_start"), 1024);
    expectTablesOnNewSectors(vmg, "vmgm_mat",
                             {"sector_vmg_ptt_srpt", "sector_vmgm_pgci_ut", "sector_vmg_vts_atrt"});
    EXPECT_EQ(vmg.getNamedInt("vmgm_mat.sector_vmg_ptt_srpt"), 1);

    // 170 titles of 12 bytes after the 8-byte header end the title table exactly at 4096.
    DVDField full(dvd.vmgDesc, true);
    for (int i = 0; i < 170; ++i)
        full.getNamedValue("vmg_ptt_srpt.titles")->appendElement();
    dvd.setOffsets(full, 0);
    EXPECT_EQ(full.getNamedValue("vmg_ptt_srpt")->getLastByte(), 4095);
    EXPECT_EQ(full.getNamedInt("vmgm_mat.sector_vmgm_pgci_ut"), 3);
    expectTablesOnNewSectors(full, "vmgm_mat",
                             {"sector_vmg_ptt_srpt", "sector_vmgm_pgci_ut", "sector_vmg_vts_atrt"});

    DVDField vts(dvd.vtsDesc, true);
    dvd.setOffsets(vts, 0);
    expectTablesOnNewSectors(vts, "vtsi_mat",
                             {"sector_vts_ptt_srpt", "sector_vts_pgci_ut", "sector_vtsm_pgci_ut",
                              "sector_vts_tmapt", "sector_vtsm_c_adt", "sector_vtsm_vobu_admap",
                              "sector_vts_c_adt", "sector_vts_vobu_admap"});
}

TEST_F(IFOTest, AttributeWordsOfMenuAndTitle) {
    struct Case {
        MovieFormat format;
        MovieRatio ratio;
        MovieSize size;
        MovieAudioCodec audio;
        uint64_t video;
        uint64_t audioWord; // 0: no audio stream
    };
    const Case cases[] = {
        {1, 3, 0, 0, 0x5E00, 0x04C2656E00000000ull},
        {0, 3, 0, 3, 0x4E00, 0x64C2656E00000000ull},
        {0, 3, 0, kMovieAudioNone, 0x4E00, 0},
        // Codes are not masked: a ratio of 5 sets bit 12, a size of 9 bit 6.
        {0, 5, 9, 1, 0x5648, 0x24C2656E00000000ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.ratio << " " << c.size << " " << c.audio);
        VideoTitleSet set;
        set.firstTitle = 1;
        for (int k = 0; k < 2; ++k) {
            VOBFile& vob = set.vobs.emplace_back();
            vob.format = c.format;
            vob.ratio = c.ratio;
            vob.movieSize = c.size;
            vob.audioCodec = c.audio;
        }
        DVDField record(dvd.vtsDesc.children[0], true);
        dvd.setVTSAttributes(set, record);
        EXPECT_EQ(record.getNamedInt("video_attr_menu"), static_cast<int64_t>(c.video));
        EXPECT_EQ(record.getNamedInt("video_attr_title"), static_cast<int64_t>(c.video));
        EXPECT_EQ(record.getNamedInt("num_audio_menu"), c.audioWord ? 1 : 0);
        EXPECT_EQ(record.getNamedInt("num_audio_title"), c.audioWord ? 1 : 0);
        EXPECT_EQ(static_cast<uint64_t>(record.getNamedArrayValue("audio_array_menu", 0)->value),
                  c.audioWord);
        EXPECT_EQ(static_cast<uint64_t>(record.getNamedArrayValue("audio_array_title", 0)->value),
                  c.audioWord);
        EXPECT_EQ(record.getNamedInt("num_subpic_menu"), 0);
        EXPECT_EQ(record.getNamedInt("num_subpic_title"), 0);
    }
}

TEST_F(IFOTest, MenuAttributesFollowTheMenuVOB) {
    VideoTitleSet noMenu;
    noMenu.vobs.emplace_back().format = kMovieFormatPAL;
    DVDField record(dvd.vtsDesc.children[0], true);
    record.getNamedArrayValue("audio_array_menu", 0)->value = 77; // stands for a default
    record.setNamedInt("video_attr_menu", 1);
    dvd.setVTSAttributes(noMenu, record);
    EXPECT_EQ(record.getNamedInt("video_attr_menu"), 0);
    EXPECT_EQ(record.getNamedInt("num_audio_menu"), 0);
    EXPECT_EQ(record.getNamedInt("num_subpic_menu"), 0);
    EXPECT_EQ(record.getNamedInt("subpic_attr"), 0);
    EXPECT_EQ(record.getNamedArrayValue("audio_array_menu", 0)->value, 77) << "left alone";
    EXPECT_EQ(record.getNamedInt("video_attr_title"), 0x5E00);

    // The wide and letterbox pictures are one sub-picture stream of the menu.
    VideoTitleSet withMenu;
    withMenu.firstTitle = 1;
    withMenu.vobs.resize(2);
    attachPicture(withMenu.vobs[0], 1);
    dvd.setVTSAttributes(withMenu, record);
    EXPECT_EQ(record.getNamedInt("num_subpic_menu"), 1);
    attachPicture(withMenu.vobs[0], 1);
    dvd.setVTSAttributes(withMenu, record);
    EXPECT_EQ(record.getNamedInt("num_subpic_menu"), 1);
    EXPECT_EQ(record.getNamedInt("subpic_attr"), 0);

    // A set of a menu VOB alone has no title streams.
    VideoTitleSet menuOnly;
    menuOnly.firstTitle = 1;
    menuOnly.vobs.resize(1);
    dvd.setVTSAttributes(menuOnly, record);
    EXPECT_EQ(record.getNamedInt("video_attr_title"), 0);
    EXPECT_EQ(record.getNamedInt("num_audio_title"), 0);
    EXPECT_EQ(record.getNamedInt("video_attr_menu"), 0x4E00);
}

TEST_F(IFOTest, AddCommandsReplacesTheArray) {
    DVDField chain(dvd.vtsDesc.children[2], true);
    DVDField* unit = chain.getNamedValue("vts_chains")->appendElement();
    DVDField& table = *unit->getNamedValue("pgc.command_table");
    const uint64_t first[] = {1, 2, 3};
    const uint64_t second[] = {0xFFFFFFFFFFFFFFFFull, 5};
    dvd.addCommands(table, "post_commands", 3, first);
    dvd.addCommands(table, "post_commands", 2, second);
    EXPECT_EQ(commandsOf(*unit, "post_commands"), (std::vector<uint64_t>{0xFFFFFFFFFFFFFFFFull, 5}));
    dvd.addCommands(table, "post_commands", 0, nullptr);
    EXPECT_TRUE(commandsOf(*unit, "post_commands").empty());
    EXPECT_THROW(dvd.addCommands(table, "no_such_commands", 1, first), JXException);
    try {
        dvd.addCommands(table, "no_such_commands", 1, first);
    } catch (const JXException& error) {
        EXPECT_STREQ(error.what(), "Field no_such_commands not found");
    }
}

// Title set 1 with menu (two sub-pictures) and title, set 2 with a title only, from the fixtures.
class ChainTest : public IFOTest {
protected:
    void SetUp() override {
        addMenu(1, vobFixture("ntsc_menu.mpg"));
        addTitle(1, vobFixture("ntsc_title.mpg"));
        addTitle(2, vobFixture("ntsc_title2.mpg"));
        VOBFile& menu = dvd.videoTitleSets[0].vobs[0];
        attachPicture(menu, 2);
        attachPicture(menu, 1);
        compute();
    }
    DVDField& ifo(int vts) { return dvd.videoTitleSets[static_cast<size_t>(vts - 1)].ifo; }
    DVDField& menuChain(int vts, int k) {
        return *ifo(vts)
                    .getNamedValue("vtsm_pgci_ut.lu_array")
                    ->getArrayValue(0)
                    ->getNamedArrayValue("vtsm_lu.pgc_array", k);
    }
    DVDField& titleChain(int vts) { return *ifo(vts).getNamedArrayValue("vts_pgci_ut.vts_chains", 0); }
};

TEST_F(ChainTest, TitleChainPlaysTheTitleVOBAsOneCell) {
    const VideoTitleSet& set = dvd.videoTitleSets[0];
    DVDField& chain = titleChain(1);
    EXPECT_EQ(chain.getNamedInt("category_title_num"), 0x81);
    EXPECT_EQ(commandsOf(chain, "pre_commands"), (std::vector<uint64_t>{0x7100000F00000000ull}));
    EXPECT_EQ(commandsOf(chain, "post_commands"),
              (std::vector<uint64_t>{0x7100000200010000ull, 0x3008000000420000ull}));
    EXPECT_EQ(chain.getNamedInt("pgc.num_programs"), 1);
    EXPECT_EQ(chain.getNamedInt("pgc.num_cells"), 1);
    EXPECT_EQ(chain.getNamedArrayValue("pgc.audio_status_array", 0)->value, 0x8000);
    EXPECT_EQ(chain.getNamedArrayValue("pgc.program_map", 0)->value, 1);
    const uint32_t time = PlaybackTime(set.getDurationSecondsT(), 30).bcd;
    EXPECT_EQ(chain.getNamedInt("pgc.playback_time"), time);
    DVDField& cell = *chain.getNamedArrayValue("pgc.playback", 0);
    EXPECT_EQ(cell.getNamedInt("cell_type"), 2);
    EXPECT_EQ(cell.getNamedInt("playback_time"), time);
    EXPECT_EQ(cell.getNamedInt("entry_sector"), set.firstVobuT()->startSector);
    EXPECT_EQ(cell.getNamedInt("start_sector_last_vobu"), set.lastVobuT()->startSector);
    EXPECT_EQ(cell.getNamedInt("last_sector"),
              set.lastVobuT()->startSector + set.lastVobuT()->sectorCount - 1);
    EXPECT_EQ(cell.getNamedInt("last_sector") + 1, set.titleSectors);
    EXPECT_EQ(chain.getNamedArrayValue("pgc.cell_position", 0)->getNamedInt("vob_id"), 1);
    EXPECT_EQ(chain.getNamedArrayValue("pgc.cell_position", 0)->getNamedInt("cell_id"), 1);
}

TEST_F(ChainTest, RootMenuWithAMenuVOB) {
    const VOBFile& menu = dvd.videoTitleSets[0].vobs[0];
    DVDField& chain = menuChain(1, 0);
    EXPECT_EQ(chain.getNamedInt("category_title_num"), 0x83);
    EXPECT_EQ(commandsOf(chain, "pre_commands"),
              (std::vector<uint64_t>{0x7100000200010000ull, 0x3023000000010F02ull, 0x7100000F00000000ull}));
    EXPECT_EQ(commandsOf(chain, "post_commands"), (std::vector<uint64_t>{0x3006000000420000ull}));
    EXPECT_EQ(chain.getNamedArrayValue("pgc.subpic_status_array", 0)->value, 0x80000101);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(chain.getNamedArrayValue("pgc.color_array", i)->value, menu.subPictures[0].colours[i]);
    DVDField& cell = *chain.getNamedArrayValue("pgc.playback", 0);
    EXPECT_EQ(cell.getNamedInt("entry_sector"), 0);
    EXPECT_EQ(cell.getNamedInt("start_sector_last_vobu"), menu.vobus.back().startSector);
    EXPECT_EQ(cell.getNamedInt("last_sector"), dvd.videoTitleSets[0].menuSectors - 1);
    EXPECT_EQ(chain.getNamedInt("pgc.playback_time"), PlaybackTime(menu.duration, 30).bcd);
    EXPECT_EQ(ifo(1).getNamedValue("vtsm_pgci_ut.lu_array")->getArrayValue(0)->getNamedInt("menu_flags"),
              0x88);
}

TEST_F(ChainTest, RootMenuWithoutAMenuVOBHandsOverToTheTitle) {
    DVDField& chain = menuChain(2, 0);
    EXPECT_EQ(chain.getNamedInt("category_title_num"), 0x83);
    EXPECT_EQ(commandsOf(chain, "pre_commands"),
              (std::vector<uint64_t>{0x7100000100020000ull, 0x3036000000420F01ull, 0x7100000F00000000ull,
                                     0x3003000000010000ull}));
    EXPECT_TRUE(commandsOf(chain, "post_commands").empty());
    EXPECT_EQ(chain.getNamedInt("pgc.playback_time"), 0xC0) << "0 s with the 30-frame rate code";
    EXPECT_EQ(chain.getNamedArrayValue("pgc.subpic_status_array", 0)->value, 0);
    DVDField& cell = *chain.getNamedArrayValue("pgc.playback", 0);
    for (const char* sector : {"entry_sector", "start_sector_last_vobu", "last_sector"})
        EXPECT_EQ(cell.getNamedInt(sector), 0) << sector;
    EXPECT_EQ(chain.getNamedInt("pgc.num_cells"), 1);
}

TEST_F(ChainTest, ChapterMenuLinksToTheRootMenu) {
    for (int vts : {1, 2}) {
        DVDField& chain = menuChain(vts, 1);
        EXPECT_EQ(chain.getNamedInt("category_title_num"), 0x87);
        EXPECT_EQ(commandsOf(chain, "pre_commands"), (std::vector<uint64_t>{0x2004000000000001ull}));
        EXPECT_EQ(chain.getNamedInt("pgc.num_cells"), 0);
        EXPECT_EQ(chain.getNamedInt("pgc.num_programs"), 0);
        EXPECT_EQ(chain.getNamedInt("pgc.playback_time"), 0);
        EXPECT_EQ(chain.getNamedArrayValue("pgc.audio_status_array", 0)->value, 0x8000);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(chain.getNamedArrayValue("pgc.color_array", i)->value, 0x00A6CE4E);
    }
}

TEST_F(ChainTest, ChainsAreLoggedAsTheyAreBuilt) {
    // Per set: title chain, root menu, chapter menu.
    EXPECT_EQ(logger.count("Started constructPGC"), 6);
    EXPECT_EQ(logger.count("Finished constructPGC"), 6);
    int start = logger.indexOf("Started constructPGC");
    ASSERT_GE(start, 0);
    const VideoTitleSet& set = dvd.videoTitleSets[0];
    const std::vector<std::string> expected = {
        "Started constructPGC",
        "CheckPoint A1 constructPGC",
        "Getting Sector Stuff",
        "  vts.vobs size = 2",
        "  entry_sector = " + std::to_string(set.firstVobuT()->startSector),
        "  start_sector_last_vobu = " + std::to_string(set.lastVobuT()->startSector),
        "  last_sector = " + std::to_string(set.lastVobuT()->startSector + set.lastVobuT()->sectorCount - 1),
        "  vts.vobs size = 2",
        "CheckPoint A2 constructPGC",
        "Finished constructPGC",
        "Started constructPGC",
        "CheckPoint A1 constructPGC",
        "CheckPoint A2 constructPGC",
        "Finished constructPGC",
        "Started constructPGC",
        "CheckPoint A1 constructPGC",
        "Finished constructPGC",
    };
    std::vector<std::string> lines;
    for (size_t i = static_cast<size_t>(start); i < logger.lines.size() && lines.size() < expected.size();
         ++i)
        if (logger.lines[i].rfind("ORiginal", 0) != 0) lines.push_back(logger.lines[i]);
    EXPECT_EQ(lines, expected);
}

TEST_F(ChainTest, VOBUMapsCellTablesAndPointers) {
    for (int vts : {1, 2}) {
        SCOPED_TRACE(vts);
        const VideoTitleSet& set = dvd.videoTitleSets[static_cast<size_t>(vts - 1)];
        DVDField& tree = ifo(vts);
        const VOBFile& title = *set.firstTitleVOB();
        DVDField& map = *tree.getNamedValue("vts_vobu_admap.vob_sectors");
        ASSERT_EQ(map.children.size(), title.vobus.size());
        for (size_t k = 0; k < title.vobus.size(); ++k)
            EXPECT_EQ(map.children[k].value, title.vobus[k].startSector);
        EXPECT_EQ(tree.getNamedInt("vts_c_adt.num_vobs"), 1);
        EXPECT_EQ(tree.getNamedValue("vts_c_adt.cells")->getArrayValue(0)->getNamedInt("end_sector"),
                  set.titleSectors - 1);

        const int64_t I = set.ifoSectors;
        const int64_t M = set.menuSectors;
        const int64_t T = set.titleSectors;
        EXPECT_EQ(I, tree.sectorSize());
        EXPECT_EQ(T, static_cast<int64_t>(title.sectors()));
        EXPECT_EQ(tree.getNamedInt("vtsi_mat.last_sector_vts"), 2 * I + M + T - 1);
        EXPECT_EQ(tree.getNamedInt("vtsi_mat.last_sector_vtsi"), I - 1);
        EXPECT_EQ(tree.getNamedInt("vtsi_mat.sector_vtsm_vobs"), I);
        EXPECT_EQ(tree.getNamedInt("vtsi_mat.sector_vtst_vobs"), I + M);
    }
    EXPECT_EQ(dvd.videoTitleSets[1].menuSectors, 0);
    EXPECT_TRUE(ifo(2).getNamedValue("vtsm_vobu_admap.vob_sectors")->children.empty());
    EXPECT_TRUE(ifo(2).getNamedValue("vtsm_c_adt.cells")->children.empty());

    // The menu's sectors include the 3 inserted sub-picture packs.
    const VOBFile& menu = dvd.videoTitleSets[0].vobs[0];
    DVDField& menuMap = *ifo(1).getNamedValue("vtsm_vobu_admap.vob_sectors");
    ASSERT_EQ(menuMap.children.size(), menu.vobus.size());
    EXPECT_EQ(menuMap.children[1].value, menu.vobus[1].startSector);
    EXPECT_EQ(dvd.videoTitleSets[0].menuSectors, static_cast<int32_t>(menu.sectors()));
}

TEST_F(ChainTest, PointerArithmetic) {
    VideoTitleSet& set = dvd.videoTitleSets[0];
    set.menuSectors = 300;
    set.titleSectors = 100000;
    dvd.calculateVTSOffsets(0);
    const int64_t I = set.ifoSectors;
    EXPECT_EQ(ifo(1).getNamedInt("vtsi_mat.last_sector_vts"), 2 * I + 300 + 100000 - 1);
    EXPECT_EQ(ifo(1).getNamedInt("vtsi_mat.sector_vtst_vobs"), I + 300);
    // With I = 2 the formula gives the figure a player expects: 100303.
    EXPECT_EQ(2 * 2 + 300 + 100000 - 1, 100303);
}

// The VOBU map of a menu VOB with S sub-picture packs has its second entry at S + k.
TEST_F(IFOTest, MenuVOBUMapCountsTheSubPicturePacks) {
    PackBuilder menu;
    menu.navPack(0).videoPack(0.01, 3003, 1).videoPack(0.02, 6006, 1).navPack(0.5).videoPack(0.51, 9009, 1);
    addMenu(1, menu.write(scratch.file("menu.vob")));
    attachPicture(dvd.videoTitleSets[0].vobs[0], 4);
    addTitle(1, vobFixture("ntsc_title.mpg"));
    compute();
    DVDField& map = *dvd.videoTitleSets[0].ifo.getNamedValue("vtsm_vobu_admap.vob_sectors");
    ASSERT_EQ(map.children.size(), 2u);
    EXPECT_EQ(map.children[0].value, 0);
    EXPECT_EQ(map.children[1].value, 4 + 3);
    EXPECT_EQ(dvd.videoTitleSets[0].menuSectors, 5 + 4);
}

TEST_F(IFOTest, TimeMapEntriesWhereTheSecondChanges) {
    struct Case {
        std::vector<double> scrs;
        std::vector<int64_t> entries;
    };
    const Case cases[] = {
        {{0.0, 0.5, 1.1, 1.6, 2.05}, {2 * 10, static_cast<int64_t>(0x80000000u | 4 * 10)}},
        {{0.0}, {}},
        {{0.0, 0.9}, {}},
        {{0.3, 1.0}, {static_cast<int64_t>(0x80000000u | 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scrs.size());
        DVD engine(nullptr);
        VideoTitleSet& set = engine.videoTitleSets.emplace_back();
        set.ifo = DVDField(engine.vtsDesc, true);
        VOBFile& title = set.vobs.emplace_back();
        for (size_t k = 0; k < c.scrs.size(); ++k) {
            VOBU& vobu = title.vobus.emplace_back();
            vobu.scr = c.scrs[k];
            vobu.startSector = static_cast<int32_t>(10 * k);
            vobu.sectorCount = 10;
        }
        title.size = 2048 * 10 * c.scrs.size();
        engine.calculateVTSOffsets(0);
        DVDField& map = *set.ifo.getNamedValue("vts_tmapt.tmaps")->getArrayValue(0);
        EXPECT_EQ(map.getNamedInt("tmap.time_unit"), 1);
        std::vector<int64_t> entries;
        for (const DVDField& entry : map.getNamedValue("tmap.sector_offsets")->children)
            entries.push_back(entry.value);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(map.getNamedInt("tmap.num_entries"), static_cast<int64_t>(c.entries.size()));
    }
}

// Title VOBs after the first continue the title VOBU map and cell table after the sectors
// before them; the time map marks the last entry of each VOB.
TEST_F(IFOTest, LaterTitleVOBsContinueTheTitleTables) {
    DVD engine(nullptr);
    VideoTitleSet& set = engine.videoTitleSets.emplace_back();
    set.ifo = DVDField(engine.vtsDesc, true);
    for (int v = 0; v < 2; ++v) {
        VOBFile& title = set.vobs.emplace_back();
        for (int k = 0; k < 3; ++k) {
            VOBU& vobu = title.vobus.emplace_back();
            vobu.startSector = 10 * k;
            vobu.sectorCount = 10;
            vobu.scr = 1.0 * k;
        }
        title.size = 2048 * 30 - 100; // rounds up to 30 sectors
    }
    set.titleSectors = 60;
    engine.calculateVTSOffsets(0);
    std::vector<int64_t> starts;
    for (const DVDField& entry : set.ifo.getNamedValue("vts_vobu_admap.vob_sectors")->children)
        starts.push_back(entry.value);
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 10, 20, 30, 40, 50}));
    EXPECT_EQ(set.ifo.getNamedValue("vts_c_adt.cells")->getArrayValue(0)->getNamedInt("end_sector"), 59);
    std::vector<int64_t> times;
    DVDField& map = *set.ifo.getNamedValue("vts_tmapt.tmaps")->getArrayValue(0);
    for (const DVDField& entry : map.getNamedValue("tmap.sector_offsets")->children)
        times.push_back(entry.value);
    const int64_t last = 0x80000000u;
    EXPECT_EQ(times, (std::vector<int64_t>{10, last | 20, 10, last | 20}));
}

// libdvdread opens each title set's IFO as written, with and without a menu VOB, without a
// complaint, and reads back what was built.
TEST_F(ChainTest, LibdvdreadReadsTheTitleSets) {
    for (int vts : {1, 2})
        writeIFO(ifo(vts), vtsName(vts, 0, "IFO"));
    DVDReadJudge judge(scratch.path());
    ASSERT_NE(judge.dvd, nullptr);
    for (int vts : {1, 2}) {
        SCOPED_TRACE(vts);
        const VideoTitleSet& set = dvd.videoTitleSets[static_cast<size_t>(vts - 1)];
        DVDReadJudge::IFO handle = judge.open(vts);
        ASSERT_NE(handle, nullptr);
        const vtsi_mat_t* mat = handle->vtsi_mat;
        ASSERT_NE(mat, nullptr);
        EXPECT_EQ(mat->vts_last_sector,
                  static_cast<uint32_t>(2 * set.ifoSectors + set.menuSectors + set.titleSectors - 1));
        EXPECT_EQ(mat->vtsi_last_sector, static_cast<uint32_t>(set.ifoSectors - 1));
        EXPECT_EQ(mat->vtsm_vobs, static_cast<uint32_t>(set.ifoSectors));
        EXPECT_EQ(mat->vtstt_vobs, static_cast<uint32_t>(set.ifoSectors + set.menuSectors));
        // Attributes: MPEG-2, NTSC, 16:9, 720 wide, one AC-3 stream of English. The channel field
        // 010 reads as 3 channels: the word is kept as the application's discs have it.
        EXPECT_EQ(mat->vts_video_attr.mpeg_version, 1);
        EXPECT_EQ(mat->vts_video_attr.video_format, 0);
        EXPECT_EQ(mat->vts_video_attr.display_aspect_ratio, 3);
        EXPECT_EQ(mat->vts_video_attr.picture_size, 0);
        EXPECT_EQ(mat->nr_of_vts_audio_streams, 1);
        EXPECT_EQ(mat->vts_audio_attr[0].audio_format, 0);
        EXPECT_EQ(mat->vts_audio_attr[0].channels, 2);
        EXPECT_EQ(mat->vts_audio_attr[0].lang_code, ('e' << 8) | 'n');
        EXPECT_EQ(mat->nr_of_vtsm_subp_streams, vts == 1 ? 1 : 0);
        EXPECT_EQ(mat->nr_of_vtsm_audio_streams, vts == 1 ? 1 : 0);

        ASSERT_NE(handle->vts_ptt_srpt, nullptr);
        EXPECT_EQ(handle->vts_ptt_srpt->nr_of_srpts, 1);
        EXPECT_EQ(handle->vts_ptt_srpt->title[0].ptt[0].pgcn, 1);

        ASSERT_NE(handle->vts_pgcit, nullptr);
        ASSERT_EQ(handle->vts_pgcit->nr_of_pgci_srp, 1);
        const pgc_t* title = handle->vts_pgcit->pgci_srp[0].pgc;
        EXPECT_EQ(handle->vts_pgcit->pgci_srp[0].entry_id, 0x81);
        ASSERT_EQ(title->nr_of_cells, 1);
        EXPECT_EQ(title->cell_playback[0].last_sector, static_cast<uint32_t>(set.titleSectors - 1));
        ASSERT_NE(title->command_tbl, nullptr);
        ASSERT_EQ(title->command_tbl->nr_of_post, 2);
        EXPECT_EQ(title->command_tbl->post_cmds[1].bytes[0], 0x30);
        EXPECT_EQ(title->command_tbl->post_cmds[1].bytes[1], 0x08);

        ASSERT_NE(handle->pgci_ut, nullptr);
        ASSERT_EQ(handle->pgci_ut->nr_of_lus, 1);
        const pgcit_t* menus = handle->pgci_ut->lu[0].pgcit;
        EXPECT_EQ(handle->pgci_ut->lu[0].exists, 0x88);
        ASSERT_EQ(menus->nr_of_pgci_srp, 2);
        EXPECT_EQ(menus->pgci_srp[0].entry_id, 0x83);
        EXPECT_EQ(menus->pgci_srp[1].entry_id, 0x87);
        EXPECT_EQ(menus->pgci_srp[0].pgc->nr_of_cells, 1);
        EXPECT_EQ(menus->pgci_srp[1].pgc->nr_of_cells, 0);
        EXPECT_EQ(menus->pgci_srp[0].pgc->command_tbl->nr_of_pre, vts == 1 ? 3 : 4);
        EXPECT_EQ(menus->pgci_srp[0].pgc->subp_control[0], vts == 1 ? 0x80000101u : 0u);

        ASSERT_NE(handle->vts_c_adt, nullptr);
        EXPECT_EQ(handle->vts_c_adt->cell_adr_table[0].last_sector,
                  static_cast<uint32_t>(set.titleSectors - 1));
        ASSERT_NE(handle->vts_vobu_admap, nullptr);
        const size_t entries = (handle->vts_vobu_admap->last_byte + 1 - 4) / 4;
        ASSERT_EQ(entries, set.firstTitleVOB()->vobus.size());
        EXPECT_EQ(handle->vts_vobu_admap->vobu_start_sectors[entries - 1],
                  static_cast<uint32_t>(set.firstTitleVOB()->vobus.back().startSector));
        ASSERT_NE(handle->vts_tmapt, nullptr);
        EXPECT_EQ(handle->vts_tmapt->tmap[0].tmu, 1);
        if (vts == 1) {
            ASSERT_NE(handle->menu_c_adt, nullptr);
            ASSERT_NE(handle->menu_vobu_admap, nullptr);
        }
    }
    EXPECT_EQ(judge.complaints(), std::vector<std::string>());
}

} // namespace
