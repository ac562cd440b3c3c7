// Writing the DVD-Video folder: AUDIO_TS, and VIDEO_TS with every IFO, its BUP backup and the
// copied VOBs, in the order a disc lays them out; and the names of those files.
#include <cstring>
#include <string>
#include <vector>

#include "dvd.h"
#include "filemanager.h"
#include "jx.h"

namespace {

constexpr const char* kAudioTS = "AUDIO_TS";
constexpr const char* kVideoTS = "VIDEO_TS";
constexpr const char* kVMGIFO = "VIDEO_TS.IFO";
constexpr const char* kVMGBUP = "VIDEO_TS.BUP";
constexpr const char* kVMGVOB = "VIDEO_TS.VOB";
constexpr const char* kIFO = "IFO";
constexpr const char* kBUP = "BUP";
constexpr const char* kVOB = "VOB";

// Runs one step on a file; a failure that does not say which file it was about gets the path.
template <typename Step> void onFile(const std::string& path, Step&& step) {
    try {
        step();
    } catch (const JXException& error) {
        if (std::strstr(error.what(), path.c_str())) throw;
        throw JXException((std::string(error.what()) + " (" + path + ")").c_str());
    }
}

std::string pathOf(JXFileManager& manager, const char* name) {
    return manager.getFile(name)->getPath();
}

// The part number of a set's k-th VOB: a set without a menu starts at part 1, the title's part
// in every set.
int vobPart(const VideoTitleSet& vts, size_t k) {
    return (vts.hasMenu() ? 0 : 1) + static_cast<int>(k);
}

} // namespace

void DVD::writeDVD(JXFileManager& manager) {
    // Every write computes the tables from the builders' defaults, so writes repeat exactly.
    resetTables();

    onFile(pathOf(manager, kAudioTS), [&] { manager.createDirectory(kAudioTS); });
    std::unique_ptr<JXFileDescImpl> videoTS;
    onFile(pathOf(manager, kVideoTS), [&] { videoTS = manager.createDirectory(kVideoTS); });

    // The video manager's IFO first: computing it scans every VOB and completes every set.
    std::unique_ptr<JXFileDescImpl> vmgIFO = manager.getFile(kVMGIFO, *videoTS);
    calculateVMGIOffsets(vmg);
    onFile(vmgIFO->getPath(), [&] { writeFieldToFile(vmg, vmgIFO); });
    std::unique_ptr<JXFileDescImpl> vmgBUP = manager.getFile(kVMGBUP, *videoTS);
    onFile(vmgBUP->getPath(), [&] { manager.copy(*vmgIFO, *vmgBUP); });

    // Only a disc that was read in has a video manager menu; it is copied as it stands.
    if (vmgMenu.size > 0) {
        std::unique_ptr<JXFileDescImpl> source = manager.getFile(vmgMenu.path.c_str());
        std::unique_ptr<JXFileDescImpl> target = manager.getFile(kVMGVOB, *videoTS);
        onFile(target->getPath(), [&] { manager.copy(*source, *target); });
    }

    for (size_t i = 0; i < videoTitleSets.size(); ++i) {
        VideoTitleSet& vts = videoTitleSets[i];
        const int number = static_cast<int>(i) + 1;
        std::unique_ptr<JXFileDescImpl> ifo = manager.getFile(vtsName(number, 0, kIFO).c_str(), *videoTS);
        onFile(ifo->getPath(), [&] { writeFieldToFile(vts.ifo, ifo); });
        std::unique_ptr<JXFileDescImpl> bup = manager.getFile(vtsName(number, 0, kBUP).c_str(), *videoTS);
        onFile(bup->getPath(), [&] { manager.copy(*ifo, *bup); });

        for (size_t k = 0; k < vts.vobs.size(); ++k) {
            VOBFile& vob = vts.vobs[k];
            std::unique_ptr<JXFileDescImpl> source = manager.getFile(vob.path.c_str());
            copyVOB(vob, source, number, vobPart(vts, k), manager, *videoTS);
        }
    }

    dump();
}

std::vector<std::string> DVD::videoFileNames() const {
    std::vector<std::string> names = {kVMGIFO, kVMGBUP};
    if (vmgMenu.size > 0) names.emplace_back(kVMGVOB);
    for (size_t i = 0; i < videoTitleSets.size(); ++i) {
        const VideoTitleSet& vts = videoTitleSets[i];
        const int number = static_cast<int>(i) + 1;
        names.push_back(vtsName(number, 0, kIFO));
        names.push_back(vtsName(number, 0, kBUP));
        // A title copied in several parts is named by its first part only.
        for (size_t k = 0; k < vts.vobs.size(); ++k)
            names.push_back(vtsName(number, vobPart(vts, k), kVOB));
    }
    return names;
}
