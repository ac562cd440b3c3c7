#include "MediaItem.h"

#include <cmath>

#include "BrowserImages.h"
#include "MarlLog.h"

namespace {

constexpr char kSecondsText[] = "%i seconds";
constexpr char kMinutesText[] = "%i minutes";
constexpr char kShortText[] = "%i:%02i";
// Beyond this the minute count no longer fits the texts' integer.
constexpr double kLongestDuration = 60.0 * 1000000000.0;

bool isShowableDuration(double seconds) {
    return std::isfinite(seconds) && seconds > 0.0 && seconds < kLongestDuration;
}

} // namespace

MediaItem::MediaItem(MediaLibrary* library) : library_(library) {}

MediaItem::~MediaItem() = default;

void MediaItem::setSelected(bool) {
    appLog("%s", kSelectionLog);
}

QImage MediaItem::small_icon() const {
    return BrowserImages::named(smallIconName(type_));
}

const char* MediaItem::smallIconName(qint64 type) {
    return (type & MediaTypeMusic) ? kMusicImage : kMoviesImage;
}

QString MediaItem::durationLong(double seconds) {
    if (!isShowableDuration(seconds)) return QString();
    if (seconds < 60.0) return QString::asprintf(kSecondsText, int(seconds));
    return QString::asprintf(kMinutesText, int((seconds + 59.0) / 60.0));
}

QString MediaItem::durationShort(double seconds) {
    if (!isShowableDuration(seconds)) return QString();
    const long long whole = static_cast<long long>(seconds);
    return QString::asprintf(kShortText, int(whole / 60), int(whole % 60));
}
