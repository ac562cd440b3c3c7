// The engine's model: title-set assembly, menu buttons, and the composition of the two IFO file
// descriptions every table is built from.
#include "dvd.h"

#include <cstdio>
#include <cstdlib>

#include "dvd_tables_atrt.h"
#include "dvd_tables_pgc.h"
#include "dvd_tables_vmg.h"
#include "dvd_tables_vts.h"
#include "filemanager.h"
#include "jx.h"

namespace {

constexpr const char* kTitleSetPrecondition = "vts_index <= videoTitleSets.size()";
constexpr const char* kTitleIDPrecondition = "titleID == 1";
constexpr const char* kNoButton = "Button does not exist";
constexpr const char* kAddingVOB = "Adding VOB %s";
constexpr const char* kVTSNameFormat = "VTS_%02d_%d.%s";

// A broken precondition is the caller's programming error: the process ends, in every build.
void require(bool condition, const char* text) {
    if (condition) return;
    std::fprintf(stderr, "%s:%d: DVD: Assertion `%s' failed.\n", __FILE__, __LINE__, text);
    std::abort();
}

} // namespace

std::string vtsName(int vts, int part, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, kVTSNameFormat, vts, part, extension);
    return name;
}

DVD::DVD(JXLogger* logger) : DVDFieldIO(logger) {
    composeIFODescriptions();
    vmg = DVDField(vmgDesc, false);
}

VideoTitleSet& DVD::appendTitleSet() {
    videoTitleSets.emplace_back();
    return videoTitleSets.back();
}

VideoTitleSet* DVD::titleSet(int vts) {
    if (vts < 1 || static_cast<size_t>(vts) > videoTitleSets.size()) return nullptr;
    return &videoTitleSets[static_cast<size_t>(vts) - 1];
}

const VideoTitleSet* DVD::titleSet(int vts) const {
    return const_cast<DVD*>(this)->titleSet(vts);
}

void DVD::storeCodes(VideoTitleSet& vts, VOBFile& vob, MovieFormat format, MovieRatio ratio, MovieSize size,
                     MovieAudioCodec audioCodec, MovieSampleRate sampleRate) {
    vob.format = format;
    vob.ratio = ratio;
    vob.movieSize = size;
    vob.audioCodec = audioCodec;
    vob.sampleRate = sampleRate;
    vts.format = format;
    vts.ratio = ratio;
    vts.movieSize = size;
}

void DVD::addMenuVOB(int vts_index, std::unique_ptr<JXFileDescImpl>& file, MovieFormat format,
                     MovieRatio ratio, MovieSize size, MovieAudioCodec audioCodec,
                     MovieSampleRate sampleRate) {
    require(vts_index >= 1 && static_cast<size_t>(vts_index - 1) <= videoTitleSets.size(),
            kTitleSetPrecondition);
    // A set that exists already keeps its VOBs; the file stays with the caller.
    if (static_cast<size_t>(vts_index - 1) != videoTitleSets.size()) return;

    VideoTitleSet& vts = appendTitleSet();
    vts.ifo = DVDField(vtsDesc, false);
    vts.vobs.emplace_back(std::move(file));
    VOBFile& vob = vts.vobs.back();
    vts.firstTitle = 1;
    vts.numTitles = 0;
    storeCodes(vts, vob, format, ratio, size, audioCodec, sampleRate);
    log(kAddingVOB, vob.dump().c_str());
}

void DVD::addTitleVOB(int vts_index, int titleID, std::unique_ptr<JXFileDescImpl>& file, MovieFormat format,
                      MovieRatio ratio, MovieSize size, MovieAudioCodec audioCodec,
                      MovieSampleRate sampleRate) {
    require(titleID == 1, kTitleIDPrecondition);
    require(vts_index >= 1 && static_cast<size_t>(vts_index - 1) <= videoTitleSets.size(),
            kTitleSetPrecondition);
    if (static_cast<size_t>(vts_index - 1) == videoTitleSets.size()) appendTitleSet();

    // Whatever vts_index names, the title goes to the last set: sets are filled in order.
    VideoTitleSet& vts = videoTitleSets.back();
    vts.ifo = DVDField(vtsDesc, false);
    vts.vobs.emplace_back(std::move(file));
    vts.numTitles = 1;
    storeCodes(vts, vts.vobs.back(), format, ratio, size, audioCodec, sampleRate);
}

int DVD::getMenuButtonCount(int vts) const {
    const VideoTitleSet* set = titleSet(vts);
    const VOBFile* menu = set ? set->menuVOB() : nullptr;
    return menu ? static_cast<int>(menu->buttons.size()) : 0;
}

VOBFile& DVD::menuVOBOrThrow(int vts) {
    VideoTitleSet* set = titleSet(vts);
    VOBFile* menu = set ? set->menuVOB() : nullptr;
    if (!menu) throw JXException(kNoButton);
    return *menu;
}

DVDButton& DVD::getMenuButton(int vts, int index) {
    VOBFile& menu = menuVOBOrThrow(vts);
    if (index < 0 || static_cast<size_t>(index) >= menu.buttons.size()) throw JXException(kNoButton);
    return menu.buttons[static_cast<size_t>(index)];
}

DVDButton& DVD::addMenuButton(int vts) {
    VOBFile& menu = menuVOBOrThrow(vts);
    menu.buttons.emplace_back();
    return menu.buttons.back();
}

namespace {

// The first table of a file lies at its current position, byte 0.
DVDOffset fixedAtStart() {
    return DVDOffset("", OffsetFixed, false);
}

// A table that starts on a new sector, its number stored in the pointer field.
DVDOffset onNewSector(const char* pointer) {
    return DVDOffset(pointer, OffsetSector, false);
}

DVDFieldDesc built(void (*builder)(DVDFieldDesc&), const char* rename = nullptr) {
    DVDFieldDesc desc;
    builder(desc);
    if (rename) desc.name = rename;
    return desc;
}

} // namespace

void DVD::composeIFODescriptions() {
    DVDFieldDesc vmgmMat = built(createVMGM_MAT);
    DVDFieldDesc firstPlay;
    createPGC(firstPlay, false);
    // Placed at byte 1024; as the table's last child it ends the table.
    vmgmMat.addField(firstPlay, DVDOffset("first_play_start", OffsetByte, false));

    vmgDesc = DVDFieldDesc::fieldsField(kVMGName, "Main Video File");
    vmgDesc.addField(vmgmMat, fixedAtStart());
    vmgDesc.addField(built(createVMG_PTT_SRPT), onNewSector("vmgm_mat.sector_vmg_ptt_srpt"));
    vmgDesc.addField(built(createVTSM_PGCI_UT, "vmgm_pgci_ut"), onNewSector("vmgm_mat.sector_vmgm_pgci_ut"));
    vmgDesc.addField(built(createVMG_VTS_ATRT), onNewSector("vmgm_mat.sector_vmg_vts_atrt"));

    vtsDesc = DVDFieldDesc::fieldsField(kVTSName, "Video Title Set");
    vtsDesc.addField(built(createVTSI_MAT), fixedAtStart());
    vtsDesc.addField(built(createVTS_PTT_SRPT), onNewSector("vtsi_mat.sector_vts_ptt_srpt"));
    vtsDesc.addField(built(createVTS_PGCI_UT), onNewSector("vtsi_mat.sector_vts_pgci_ut"));
    vtsDesc.addField(built(createVTSM_PGCI_UT), onNewSector("vtsi_mat.sector_vtsm_pgci_ut"));
    vtsDesc.addField(built(createVTS_TMAPT), onNewSector("vtsi_mat.sector_vts_tmapt"));
    vtsDesc.addField(built(createVTS_C_ADT, "vtsm_c_adt"), onNewSector("vtsi_mat.sector_vtsm_c_adt"));
    vtsDesc.addField(built(createVTS_VOBU_ADMAP, "vtsm_vobu_admap"),
                     onNewSector("vtsi_mat.sector_vtsm_vobu_admap"));
    vtsDesc.addField(built(createVTS_C_ADT), onNewSector("vtsi_mat.sector_vts_c_adt"));
    vtsDesc.addField(built(createVTS_VOBU_ADMAP), onNewSector("vtsi_mat.sector_vts_vobu_admap"));
}

void DVD::resetTables() {
    vmg.resetFull();
    for (VideoTitleSet& vts : videoTitleSets)
        vts.ifo.resetFull();
}
