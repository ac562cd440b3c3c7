#include "dvd_model.h"

#include <cstdio>

#include "filemanager.h"

namespace {

constexpr const char* kVOBDumpFormat = "%s\n%lld bytes\n%lu subpictures";

} // namespace

VOBFile::VOBFile(std::unique_ptr<JXFileDescImpl> file) {
    setFile(std::move(file));
}

void VOBFile::setFile(std::unique_ptr<JXFileDescImpl> file) {
    path = file->getPath();
    size = file->size() + uint64_t{2048} * subPictureSectors();
}

uint32_t VOBFile::subPictureSectors() const {
    uint32_t sectors = 0;
    for (const SubPicture& picture : subPictures)
        sectors += picture.sectorCount;
    return sectors;
}

std::string VOBFile::dump() const {
    int length = std::snprintf(nullptr, 0, kVOBDumpFormat, path.c_str(), static_cast<long long>(size),
                               static_cast<unsigned long>(subPictures.size()));
    std::string text(static_cast<size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, kVOBDumpFormat, path.c_str(), static_cast<long long>(size),
                  static_cast<unsigned long>(subPictures.size()));
    return text;
}

double VideoTitleSet::getDurationSecondsT() const {
    double seconds = 0;
    for (size_t i = firstTitle; i < vobs.size(); ++i)
        seconds += vobs[i].duration;
    return seconds;
}

const VOBU* VideoTitleSet::firstVobuT() const {
    const VOBFile* title = firstTitleVOB();
    return title && !title->vobus.empty() ? &title->vobus.front() : nullptr;
}

const VOBU* VideoTitleSet::lastVobuT() const {
    const VOBFile* title = firstTitleVOB();
    return title && !title->vobus.empty() ? &title->vobus.back() : nullptr;
}
