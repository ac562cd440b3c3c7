// The video manager's tables (VIDEO_TS.IFO) and the computation of the whole disc: first play,
// the title search pointers, the title menu that dispatches between the title sets on GPRM 15,
// the title-set attributes, and every sector address.
#include "dvd.h"
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace {

constexpr const char* kProviderID = "MARLOVEX";
constexpr uint64_t kMenuFlagsTitleMenu = 0x80;
constexpr uint64_t kTitleMenuCategory = 0x82; // entry chain, menu type 2: title menu
// One sequential chain; jump, link and call commands in cell, pre/post and button commands and
// in the title domain.
constexpr uint64_t kPlaybackType = 0x3C;

// First play.
constexpr uint64_t kSetGPRM2To1 = 0x7100000200010000ull;
constexpr uint64_t kJumpSSTitleMenu = 0x3006000000420000ull;
constexpr uint64_t kJumpTT1 = 0x3002000000010000ull;

// Title menu. GPRM 1 and 2 hold constants to compare GPRM 15 with.
constexpr uint64_t kSetGPRM2 = 0x7100000200000000ull; // GPRM2 := s (bits 31-16)
constexpr uint64_t kSetGPRM1To1 = 0x7100000100010000ull;
constexpr uint64_t kIfGPRM15IsGPRM2RootMenu1 = 0x3026000101830F02ull; // JumpSS VTSM root menu, set 1
constexpr uint64_t kIfGPRM15IsGPRM1ChapterMenu1 = 0x3026000101870F01ull;
constexpr uint64_t kIfGPRM15IsGPRM2ChapterMenu = 0x3026000100870F02ull; // set s in bits 31-24
constexpr uint64_t kChapterMenu1 = 0x3006000101870000ull;

double frameRateOf(const VideoTitleSet& vts) {
    return !vts.vobs.empty() && vts.vobs[0].format != kMovieFormatNTSC ? 25.0 : 30.0;
}

uint64_t sectorsOf(uint64_t bytes) {
    return (bytes + DVD::kSectorSize - 1) / DVD::kSectorSize;
}

} // namespace

void DVD::construct_VMGM_PGC(DVDField& entry) {
    entry.setNamedInt("category_title_num", kTitleMenuCategory);
    entry.setNamedInt("category", 0);
    entry.setNamedInt("parental_mask", 0);
    entry.setNamedInt("pgc.playback_time", 0);
    namedField(entry, "pgc.audio_status_array").getArrayValue(0)->value = 0;
    for (const char* name :
         {"pgc.next_pgc", "pgc.prev_pgc", "pgc.goup_pgc", "pgc.still_time", "pgc.playback_mode"})
        entry.setNamedInt(name, 0);

    // GPRM 15 = 0 shows the root menu of set 1, 1 the chapter menu of set 1 (which plays its
    // title), s the chapter menu of set s; anything else falls back to set 1.
    std::vector<uint64_t> commands = {kSetGPRM2, kSetGPRM1To1, kIfGPRM15IsGPRM2RootMenu1,
                                      kIfGPRM15IsGPRM1ChapterMenu1};
    const uint64_t sets = videoTitleSets.size();
    for (uint64_t s = 2; s <= sets; ++s) {
        commands.push_back(kSetGPRM2 | ((s & 0xFFFF) << 16));
        commands.push_back(kIfGPRM15IsGPRM2ChapterMenu | ((s & 0xFF) << 24));
    }
    commands.push_back(kChapterMenu1);
    addCommands(namedField(entry, "pgc.command_table"), "pre_commands", static_cast<int>(commands.size()),
                commands.data());
}

// Scans every VOB. The VOBs are independent (each scan reads its own file and fills its own
// VOBFile), so they are scanned side by side; the first failure in disc order is the one
// reported, as a scan one after the other would report it.
void DVD::analyseAllVOBs() {
    std::vector<std::pair<VOBFile*, double>> work;
    for (VideoTitleSet& vts : videoTitleSets)
        for (VOBFile& vob : vts.vobs)
            work.emplace_back(&vob, frameRateOf(vts));
    if (work.empty()) return;
    std::vector<std::exception_ptr> failures(work.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < work.size(); i = next++) {
            try {
                analyseVOB(*work[i].first, work[i].second);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    const size_t threads =
        std::min<size_t>(work.size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool)
        thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

void DVD::calculateVMGIOffsets(DVDField& vmgi) {
    analyseAllVOBs();

    // Without a title set the disc still gets a well-formed manager: NTSC timing, no titles.
    const bool ntsc = videoTitleSets.empty() || videoTitleSets[0].format == kMovieFormatNTSC;
    vmgi.setNamedInt("vmgm_mat.num_vts", videoTitleSets.size());
    vmgi.setNamedString("vmgm_mat.provider_id", kProviderID);
    vmgi.setNamedInt("vmgm_mat.pgc.playback_time", playbackTime(0.0, ntsc));
    const uint64_t firstPlay[] = {kSetGPRM2To1, bAutoStart ? kJumpTT1 : kJumpSSTitleMenu};
    addCommands(namedField(vmgi, "vmgm_mat.pgc.command_table"), "pre_commands", 2, firstPlay);

    DVDField& units = namedField(vmgi, "vmgm_pgci_ut.lu_array");
    units.resetFull();
    DVDField unit(*units.desc.getArrayField(), true);
    unit.setNamedInt("language_code", 0);
    unit.setNamedInt("menu_flags", kMenuFlagsTitleMenu);
    DVDField& chains = namedField(unit, "vtsm_lu.pgc_array");
    DVDField chain(*chains.desc.getArrayField(), true);
    construct_VMGM_PGC(chain);
    chains.children.push_back(std::move(chain));
    units.children.push_back(std::move(unit));

    DVDField& search = namedField(vmgi, "vmg_ptt_srpt");
    search.resetFull();
    DVDField& titles = namedField(search, "titles");
    for (size_t i = 0; i < videoTitleSets.size(); ++i) {
        for (int j = 1; j <= videoTitleSets[i].numTitles; ++j) {
            DVDField title(*titles.desc.getArrayField(), true);
            title.setNamedInt("playback_type", kPlaybackType);
            title.setNamedInt("num_angles", 1);
            title.setNamedInt("num_chapters", 1);
            title.setNamedInt("parental_mask", 0);
            title.setNamedInt("video_title_set", i + 1);
            title.setNamedInt("title_number", static_cast<uint64_t>(j));
            titles.children.push_back(std::move(title));
        }
    }

    DVDField& attributeTable = namedField(vmgi, "vmg_vts_atrt");
    attributeTable.resetFull();
    DVDField& attributes = namedField(attributeTable, "vts_atrt_full");
    for (const VideoTitleSet& vts : videoTitleSets) {
        DVDField entry(*attributes.desc.getArrayField(), true);
        DVDField& record = namedField(entry, "vts_atrt");
        record.setNamedInt("application_type", 0);
        setVTSAttributes(vts, record);
        attributes.children.push_back(std::move(entry));
    }

    setOffsets(vmgi, 0);
    setLastBytes(vmgi);
    const int64_t S = vmgi.sectorSize();
    const int64_t M = static_cast<int64_t>(vmgMenu.sectors());
    vmgi.setNamedInt("vmgm_mat.last_sector_vmg", static_cast<uint64_t>(2 * S + M - 1));
    vmgi.setNamedInt("vmgm_mat.last_sector_vmgi", static_cast<uint64_t>(S - 1));
    if (M > 0) vmgi.setNamedInt("vmgm_mat.sector_vmgm_vobs", static_cast<uint64_t>(S));

    for (size_t i = 0; i < videoTitleSets.size(); ++i) {
        VideoTitleSet& vts = videoTitleSets[i];
        const VOBFile* menu = vts.menuVOB();
        vts.menuSectors = menu ? static_cast<int32_t>(sectorsOf(menu->size)) : 0;
        uint64_t titleSectors = 0;
        for (size_t v = vts.firstTitle; v < vts.vobs.size(); ++v)
            titleSectors += sectorsOf(vts.vobs[v].size);
        vts.titleSectors = static_cast<int32_t>(titleSectors);
        calculateVTSOffsets(static_cast<int>(i));
    }

    // Files lie in the standard's order: VIDEO_TS.IFO, VIDEO_TS.VOB, VIDEO_TS.BUP, then per set
    // its IFO, menu VOB, title VOB parts and BUP, each in whole sectors.
    int64_t address = 2 * S + M;
    size_t entry = 0;
    for (const VideoTitleSet& vts : videoTitleSets) {
        for (int j = 0; j < vts.numTitles && entry < titles.children.size(); ++j, ++entry)
            titles.children[entry].setNamedInt("sector_address", static_cast<uint64_t>(address));
        address += vts.menuSectors + 2 * vts.ifoSectors + vts.titleSectors;
    }
}
