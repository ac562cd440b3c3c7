#include "AppDelegate.h"

#include <QDir>
#include <QStandardPaths>

#include "ApplicationName.h"
#include "BurnSession.h"
#include "BurnerService.h"
#include "MarlLog.h"
#include "Settings.h"

namespace {

constexpr char kScratchFolder[] = "scratch";
constexpr char kLogExtension[] = ".log";
constexpr char kDeviceAdded[] = "Device Added - %s";

} // namespace

AppDelegate::AppDelegate(std::shared_ptr<BurnerService> burners, Settings* settings_,
                         NotificationCenter* center_)
    : settings(settings_ ? *settings_ : Settings::standardSettings()),
      center(center_ ? *center_ : NotificationCenter::defaultCenter()), monitor(std::move(burners), center) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching(std::chrono::milliseconds scanInterval) {
    settings.registerDefaults({
        {settings::kNoDualLayer, false},
        {settings::kDvdType, 0},
        {settings::kPromptCreateIso, true},
        {settings::kBackgroundPreviews, true},
        {settings::kAutoStartDvd, false},
    });
    appearedToken = center.addObserver(BurnerMonitor::kDeviceAppearedNotification, &monitor,
                                       [this](const Notification& n) { deviceAppeared(n); });
    disappearedToken = center.addObserver(BurnerMonitor::kDeviceDisappearedNotification, &monitor,
                                          [this](const Notification& n) { deviceDisappeared(n); });
    monitor.start(scanInterval);
}

// Built from the one name constant rather than asked of QCoreApplication, so it holds from the first
// line of main (before the application object exists) and on every thread.
QString AppDelegate::supportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + '/' + kApplicationName;
}

QString AppDelegate::scratchPath() {
    const QString path = supportFolder() + '/' + kScratchFolder;
    QDir().mkpath(path);
    return path;
}

QString AppDelegate::logPath() {
    return supportFolder() + '/' + kApplicationName + kLogExtension;
}

qint64 AppDelegate::getDVDSize(const BurnerDevice& drive) {
    const std::optional<MediaStatus> status = drive.status();
    return status ? status->freeBlocks : 0;
}

qint64 AppDelegate::getDVDSize(BurnSession& heldDrive) {
    const std::optional<MediaStatus> status = heldDrive.mediaStatus();
    return status ? status->freeBlocks : 0;
}

bool AppDelegate::canStartBurn(bool take) {
    if (bBurning) return false;
    bBurning = take;
    return true;
}

void AppDelegate::endBurn() {
    bBurning = false;
}

bool AppDelegate::isDiskInserted() const {
    for (const BurnerDevice& device : devices_) {
        if (getDVDSize(device) > 0) return true;
        const std::optional<MediaStatus> status = device.status();
        if (status && !status->burnSpeeds.isEmpty()) return true;
    }
    return false;
}

void AppDelegate::deviceAppeared(const Notification& notification) {
    const QVariant device = notification.userInfo.value(BurnerMonitor::kDeviceKey);
    if (!device.canConvert<BurnerDevice>()) return;
    devices_.push_back(device.value<BurnerDevice>());
    appLog(kDeviceAdded, describeMap(notification.userInfo).toUtf8().constData());
}

void AppDelegate::deviceDisappeared(const Notification& notification) {
    const QVariant device = notification.userInfo.value(BurnerMonitor::kDeviceKey);
    if (!device.canConvert<BurnerDevice>()) return;
    devices_.removeAll(device.value<BurnerDevice>());
}
