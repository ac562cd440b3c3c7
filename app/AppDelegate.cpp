#include "AppDelegate.h"

#include "UserGuide.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include "AboutBox.h"
#include "AppResources.h"
#include "ApplicationName.h"
#include "BurnSession.h"
#include "BurnerService.h"
#include "DesktopWorkspace.h"
#include "MarlLog.h"
#include "PreferencesController.h"
#include "PreferencesWindow.h"
#include "Review/ReviewManager.h"
#include "Settings.h"

namespace {

constexpr char kScratchFolder[] = "scratch";
constexpr char kLogExtension[] = ".log";
constexpr char kDeviceAdded[] = "Device Added - %s";

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

AppDelegate::AppDelegate(std::shared_ptr<BurnerService> burners, Settings* settings_,
                         NotificationCenter* center_, std::shared_ptr<WorkspaceService> workspace)
    : settings(settings_ ? *settings_ : Settings::standardSettings()),
      center(center_ ? *center_ : NotificationCenter::defaultCenter()),
      workspace_(workspace ? std::move(workspace) : std::make_shared<DesktopWorkspace>()),
      monitor(std::move(burners), center) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching(std::chrono::milliseconds scanInterval) {
    settings.registerDefaults({
        {settings::kNoDualLayer, false},
        {settings::kDvdType, 0},
        {settings::kPromptCreateIso, true},
        {settings::kBackgroundPreviews, true},
        {settings::kAutoStartDvd, false},
    });
    review_ = std::make_unique<ReviewManager>(settings);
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

bool AppDelegate::canStartBurn(bool take, const void* holder) {
    if (bBurning) return false;
    bBurning = take;
    if (take) burnHolder = holder;
    return true;
}

void AppDelegate::endBurn(const void* holder) {
    if (!bBurning || holder != burnHolder) return;
    bBurning = false;
    burnHolder = nullptr;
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

void AppDelegate::testReview() {
    if (review_) review_->testReview();
}

void AppDelegate::onPreferences() {
    if (!preferencesController_)
        preferencesController_ = std::make_unique<PreferencesController>(settings, AppResources::current());
    else
        preferencesController_->setPreferencesUI();
    QWidget* window = preferencesController_->window();
    const bool wasHidden = !window->isVisible();
    if (wasHidden) centreOnScreen(window);
    window->show();
    // The frame around the window is known only once it shows.
    if (wasHidden) centreOnScreen(window);
    window->raise();
    window->activateWindow();
}

void AppDelegate::onAbout() {
    QDialog panel;
    panel.setWindowModality(Qt::ApplicationModal);
    panel.setFixedSize(AboutBox::kWidth, AboutBox::kHeight);
    auto* box = new AboutBox(*workspace_, AppResources::current(), &panel);
    box->setGeometry(0, 0, AboutBox::kWidth, AboutBox::kHeight);
    panel.setWindowTitle(box->documentTitle());
    // Closing the panel, by its close control or by the page, ends this run.
    panel.exec();
}

void AppDelegate::showHelp() {
    workspace_->openURL(UserGuide::url(settings));
}

void AppDelegate::revealLogPath() {
    workspace_->revealFile(logPath());
}
