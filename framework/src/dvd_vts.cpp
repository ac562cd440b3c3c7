// A title set's IFO tables: part-of-title table, its three program chains with their navigation
// commands and cells, the time map, the cell address tables, the VOBU address maps and the
// sector pointers. Sector numbers in the tables count from the set's menu VOB (menu tables) or
// its first title VOB (title tables), as the scan numbers the packs.
#include <algorithm>
#include <iterator>

#include "dvd.h"

namespace {

// Chain kinds and their category byte: entry chain (bit 7) of title 1, root menu (3) or
// chapter menu (7).
constexpr int kTitleChain = 0;
constexpr int kRootMenuChain = 1;
constexpr uint64_t kTitleCategory = 0x81;
constexpr uint64_t kRootMenuCategory = 0x83;
constexpr uint64_t kChapterMenuCategory = 0x87;
constexpr uint64_t kMenuFlagsRootAndChapter = 0x88;

constexpr uint64_t kAudioStreamAvailable = 0x8000;
// Sub-picture stream 0 available, shown as stream 1 on a wide display and stream 1 in
// letterbox: the wide and letterbox pictures of the menu's one stream.
constexpr uint64_t kMenuSubPictureStatus = 0x80000101;
constexpr uint64_t kChapterMenuColour = 0x00A6CE4E;
constexpr int kPaletteEntries = 16;
constexpr uint64_t kCellTypeNormal = 2;

constexpr uint64_t kTimeUnitSeconds = 1;
constexpr uint32_t kLastEntryBit = 0x80000000u;

// Navigation commands (DVD-Video command set). GPRM 15 carries the requested title set between
// the menus; 0 asks for the menu.
constexpr uint64_t kSetGPRM15To0 = 0x7100000F00000000ull;
constexpr uint64_t kSetGPRM2To1 = 0x7100000200010000ull;
constexpr uint64_t kCallSSTitleMenu = 0x3008000000420000ull; // CallSS VMGM title menu, resume cell 0
constexpr uint64_t kIfGPRM15IsGPRM2JumpTitle1 = 0x3023000000010F02ull; // if GPRM15 == GPRM2 JumpVTS_TT 1
constexpr uint64_t kJumpSSTitleMenu = 0x3006000000420000ull;           // JumpSS VMGM title menu
constexpr uint64_t kSetGPRM1ToSet = 0x7100000100000000ull;             // GPRM1 := n (bits 31-16)
constexpr uint64_t kIfGPRM15NotGPRM1JumpSSTitleMenu = 0x3036000000420F01ull;
constexpr uint64_t kJumpVTSTitle1 = 0x3003000000010000ull;
constexpr uint64_t kLinkPGCN1 = 0x2004000000000001ull;

constexpr const char* kStarted = "Started constructPGC";
constexpr const char* kCheckPointA1 = "CheckPoint A1 constructPGC";
constexpr const char* kCheckPointA2 = "CheckPoint A2 constructPGC";
constexpr const char* kFinished = "Finished constructPGC";
constexpr const char* kSectorStuff = "Getting Sector Stuff";
constexpr const char* kVobsSize = "  vts.vobs size = %d";
constexpr const char* kEntrySector = "  entry_sector = %d";
constexpr const char* kStartSectorLastVobu = "  start_sector_last_vobu = %d";
constexpr const char* kLastSector = "  last_sector = %d";

struct CellSectors {
    int64_t entry = 0;
    int64_t lastVobuStart = 0;
    int64_t last = 0;
};

CellSectors cellSectors(const VOBU* first, const VOBU* last) {
    CellSectors sectors;
    if (first) sectors.entry = first->startSector;
    if (last) {
        sectors.lastVobuStart = last->startSector;
        sectors.last = last->startSector + last->sectorCount - 1;
    }
    return sectors;
}

// A new element of a counted array, built in full from the array's element description.
DVDField newElement(DVDField& array, bool full = true) {
    return DVDField(*array.desc.getArrayField(), full);
}

} // namespace

void DVD::constructPGC(int vtsNumber, const VideoTitleSet& vts, DVDField& entry, int kind) {
    log("%s", kStarted);
    const VOBFile* menu = vts.menuVOB();
    const bool ntsc = !vts.vobs.empty() && vts.vobs[0].format == kMovieFormatNTSC;

    entry.setNamedInt("category_title_num", kind == kTitleChain      ? kTitleCategory
                                            : kind == kRootMenuChain ? kRootMenuCategory
                                                                     : kChapterMenuCategory);
    entry.setNamedInt("category", 0);
    entry.setNamedInt("parental_mask", 0);

    const double duration = kind == kTitleChain ? vts.getDurationSecondsT() : menu ? menu->duration : 0.0;
    const bool playsCell = kind == kTitleChain || kind == kRootMenuChain;
    const uint32_t time = playsCell ? playbackTime(duration, ntsc) : 0;
    entry.setNamedInt("pgc.playback_time", time);
    DVDField& colours = namedField(entry, "pgc.color_array");
    if (!playsCell) {
        for (DVDField& colour : colours.children)
            colour.value = kChapterMenuColour;
    }
    namedField(entry, "pgc.audio_status_array").getArrayValue(0)->value = kAudioStreamAvailable;
    if (kind == kRootMenuChain && menu) {
        if (!menu->subPictures.empty())
            namedField(entry, "pgc.subpic_status_array").getArrayValue(0)->value = kMenuSubPictureStatus;
        for (int i = 0; i < kPaletteEntries; ++i) {
            colours.getArrayValue(i)->value = menu->subPictures.empty() ? 0 : menu->subPictures[0].colours[i];
        }
    }
    for (const char* name :
         {"pgc.next_pgc", "pgc.prev_pgc", "pgc.goup_pgc", "pgc.still_time", "pgc.playback_mode"})
        entry.setNamedInt(name, 0);

    DVDField& commands = namedField(entry, "pgc.command_table");
    if (kind == kTitleChain) {
        const uint64_t pre[] = {kSetGPRM15To0};
        const uint64_t post[] = {kSetGPRM2To1, kCallSSTitleMenu};
        addCommands(commands, "pre_commands", static_cast<int>(std::size(pre)), pre);
        addCommands(commands, "post_commands", static_cast<int>(std::size(post)), post);
    } else if (kind == kRootMenuChain && menu) {
        // Asked for this set (GPRM 15 = 1): play its title. Otherwise show the menu; a button
        // stores its set in GPRM 15 and links to the chain's tail, whose post-command hands the
        // choice to the video manager's title menu.
        const uint64_t pre[] = {kSetGPRM2To1, kIfGPRM15IsGPRM2JumpTitle1, kSetGPRM15To0};
        const uint64_t post[] = {kJumpSSTitleMenu};
        addCommands(commands, "pre_commands", static_cast<int>(std::size(pre)), pre);
        addCommands(commands, "post_commands", static_cast<int>(std::size(post)), post);
    } else if (kind == kRootMenuChain) {
        // No menu of its own: back to the title menu unless this set was asked for, else play.
        const uint64_t pre[] = {kSetGPRM1ToSet | (static_cast<uint64_t>(vtsNumber & 0xFFFF) << 16),
                                kIfGPRM15NotGPRM1JumpSSTitleMenu, kSetGPRM15To0, kJumpVTSTitle1};
        addCommands(commands, "pre_commands", static_cast<int>(std::size(pre)), pre);
    } else {
        const uint64_t pre[] = {kLinkPGCN1};
        addCommands(commands, "pre_commands", static_cast<int>(std::size(pre)), pre);
    }
    log("%s", kCheckPointA1);
    if (!playsCell) {
        log("%s", kFinished);
        return;
    }

    DVDField& programs = namedField(entry, "pgc.program_map");
    programs.children.push_back(newElement(programs, false));
    programs.children.back().value = 1; // program 1 begins at cell 1

    DVDField& playback = namedField(entry, "pgc.playback");
    DVDField cell = newElement(playback);
    cell.setNamedInt("cell_type", kCellTypeNormal);
    cell.setNamedInt("restricted_flag", 0);
    cell.setNamedInt("cell_still_time", 0);
    cell.setNamedInt("cell_command_at_end", 0);
    cell.setNamedInt("playback_time", time);
    CellSectors sectors;
    if (kind == kTitleChain) {
        sectors = cellSectors(vts.firstVobuT(), vts.lastVobuT());
        log("%s", kSectorStuff);
        log(kVobsSize, static_cast<int>(vts.vobs.size()));
        log(kEntrySector, static_cast<int>(sectors.entry));
        log(kStartSectorLastVobu, static_cast<int>(sectors.lastVobuStart));
        log(kLastSector, static_cast<int>(sectors.last));
        log(kVobsSize, static_cast<int>(vts.vobs.size()));
    } else if (menu && !menu->vobus.empty()) {
        sectors = cellSectors(&menu->vobus.front(), &menu->vobus.back());
    }
    cell.setNamedInt("entry_sector", static_cast<uint64_t>(sectors.entry));
    cell.setNamedInt("first_interleaving_vobu_end_sector", 0);
    cell.setNamedInt("start_sector_last_vobu", static_cast<uint64_t>(sectors.lastVobuStart));
    cell.setNamedInt("last_sector", static_cast<uint64_t>(sectors.last));
    playback.children.push_back(std::move(cell));

    log("%s", kCheckPointA2);
    DVDField& positions = namedField(entry, "pgc.cell_position");
    DVDField position = newElement(positions);
    position.setNamedInt("vob_id", 1);
    position.setNamedInt("cell_id", 1);
    positions.children.push_back(std::move(position));
    log("%s", kFinished);
}

void DVD::calculateVTSOffsets(int index) {
    VideoTitleSet& vts = videoTitleSets.at(static_cast<size_t>(index));
    DVDField& ifo = vts.ifo;
    const int number = index + 1;

    setVTSAttributes(vts, namedField(ifo, "vtsi_mat"));

    // The title's single chapter starts at program 1 of chain 1.
    DVDField& parts = namedField(ifo, "vts_ptt_srpt.ptt_array");
    parts.resetFull();
    DVDField part = newElement(parts);
    part.setNamedInt("ptt.pgcn", 1);
    part.setNamedInt("ptt.pgn", 1);
    parts.children.push_back(std::move(part));

    DVDField& titleChains = namedField(ifo, "vts_pgci_ut.vts_chains");
    titleChains.resetFull();
    DVDField titleChain = newElement(titleChains);
    constructPGC(number, vts, titleChain, kTitleChain);
    titleChains.children.push_back(std::move(titleChain));

    // Every set has both menus, with or without a menu VOB: the video manager dispatches to them.
    DVDField& units = namedField(ifo, "vtsm_pgci_ut.lu_array");
    units.resetFull();
    DVDField unit = newElement(units);
    unit.setNamedInt("language_code", 0);
    unit.setNamedInt("menu_flags", kMenuFlagsRootAndChapter);
    DVDField& menuChains = namedField(unit, "vtsm_lu.pgc_array");
    for (int kind : {kRootMenuChain, kRootMenuChain + 1}) {
        DVDField chain = newElement(menuChains);
        constructPGC(number, vts, chain, kind);
        menuChains.children.push_back(std::move(chain));
    }
    units.children.push_back(std::move(unit));

    // One entry whenever the SCR passes into a new whole second.
    DVDField& maps = namedField(ifo, "vts_tmapt");
    maps.resetFull();
    DVDField& mapArray = namedField(maps, "tmaps");
    DVDField map = newElement(mapArray);
    map.setNamedInt("tmap.time_unit", kTimeUnitSeconds);
    DVDField& entries = namedField(map, "tmap.sector_offsets");
    for (size_t v = vts.firstTitle; v < vts.vobs.size(); ++v) {
        const std::vector<VOBU>& vobus = vts.vobs[v].vobus;
        for (size_t k = 1; k < vobus.size(); ++k) {
            if (static_cast<int64_t>(vobus[k].scr) == static_cast<int64_t>(vobus[k - 1].scr)) continue;
            entries.children.push_back(newElement(entries, false));
            entries.children.back().value = vobus[k].startSector;
        }
        if (!entries.children.empty()) {
            DVDField& last = entries.children.back();
            last.value = (static_cast<uint32_t>(last.value) & ~kLastEntryBit) | kLastEntryBit;
        }
    }
    mapArray.children.push_back(std::move(map));

    // Cell address tables and VOBU maps: the menu VOB starts the menu tables, the first title
    // VOB the title tables; later title VOBs continue the title map after the sectors before.
    DVDField* vobuMap = nullptr;
    uint64_t base = 0;
    for (size_t v = 0; v < vts.vobs.size(); ++v) {
        const bool startsMenu = v == 0 && vts.hasMenu();
        const bool startsTitle = v == vts.firstTitle;
        if (startsMenu || startsTitle) {
            DVDField& cells = namedField(ifo, startsMenu ? "vtsm_c_adt" : "vts_c_adt");
            cells.resetFull();
            cells.setNamedInt("num_vobs", 1);
            DVDField& cellArray = namedField(cells, "cells");
            DVDField cell = newElement(cellArray);
            cell.setNamedInt("vob_id", 1);
            cell.setNamedInt("cell_id", 1);
            cell.setNamedInt("start_sector", 0);
            const int32_t sectors = startsMenu ? vts.menuSectors : vts.titleSectors;
            cell.setNamedInt("end_sector", static_cast<uint64_t>(std::max(sectors - 1, 0)));
            cellArray.children.push_back(std::move(cell));
            vobuMap = &namedField(ifo, startsMenu ? "vtsm_vobu_admap" : "vts_vobu_admap");
            vobuMap->resetFull();
            base = 0;
        }
        if (!vobuMap) continue;
        DVDField& starts = namedField(*vobuMap, "vob_sectors");
        for (const VOBU& vobu : vts.vobs[v].vobus) {
            starts.children.push_back(newElement(starts, false));
            starts.children.back().value = static_cast<int64_t>(vobu.startSector + base);
        }
        base += vts.vobs[v].sectors();
    }

    setOffsets(ifo, 0);
    setLastBytes(ifo);
    vts.ifoSectors = ifo.sectorSize();

    // The set's files lie as IFO, menu VOB, title VOB parts, BUP.
    const int64_t I = vts.ifoSectors;
    const int64_t M = vts.menuSectors;
    const int64_t T = vts.titleSectors;
    ifo.setNamedInt("vtsi_mat.last_sector_vts", static_cast<uint64_t>(2 * I + M + T - 1));
    ifo.setNamedInt("vtsi_mat.last_sector_vtsi", static_cast<uint64_t>(I - 1));
    ifo.setNamedInt("vtsi_mat.sector_vtsm_vobs", static_cast<uint64_t>(I));
    ifo.setNamedInt("vtsi_mat.sector_vtst_vobs", static_cast<uint64_t>(I + M));
}
