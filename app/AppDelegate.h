// The application's delegate for its whole life: the registered settings, the application-wide
// burn lock, the list of burners, and the per-user folders.
#pragma once

#include <chrono>
#include <memory>

#include <QList>
#include <QString>

#include "BurnerDevice.h"
#include "BurnerMonitor.h"
#include "NotificationCenter.h"

class BurnSession;
class BurnerService;
class PreferencesController;
class ReviewManager;
class Settings;
class WorkspaceService;

class AppDelegate {
public:
    // `burners` answers for the drives (LibburnService in the program, a fake in tests); the
    // settings and the center are the process-wide ones unless given; `workspace` opens web pages
    // and reveals files (the desktop's unless given).
    explicit AppDelegate(std::shared_ptr<BurnerService> burners, Settings* settings = nullptr,
                         NotificationCenter* center = nullptr,
                         std::shared_ptr<WorkspaceService> workspace = nullptr);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Registers the settings' defaults, counts the launch and starts following the burners.
    void
    applicationWillFinishLaunching(std::chrono::milliseconds scanInterval = BurnerMonitor::kScanInterval);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    // The per-user support folder (AppDataLocation of the application); nothing creates it here.
    static QString supportFolder();
    // The support folder's "scratch" folder, created with its parents on every call (a failure is
    // ignored and the path answered all the same). Safe from any thread.
    static QString scratchPath();
    // "<application name>.log" in the support folder. Creates nothing.
    static QString logPath();
    // Free 2048-byte blocks of the medium in `drive`; 0 with no medium or no answer. Safe from any
    // thread.
    static qint64 getDVDSize(const BurnerDevice& drive);
    // The same for a drive a burn holds, asked through its handle.
    static qint64 getDVDSize(BurnSession& heldDrive);

    // The burn lock: with `take` NO only tests it; with YES takes it for `holder` when free.
    // Answers NO when held. The lock records its holder, and only that holder frees it: a
    // document finishing late never frees another document's burn.
    bool canStartBurn(bool take, const void* holder = nullptr);
    void endBurn(const void* holder = nullptr);
    bool isBurnLockHeld() const { return bBurning; }

    // Whether some burner holds a medium with free blocks or burn speeds.
    bool isDiskInserted() const;
    // The burners announced so far, in the order they appeared.
    const QList<BurnerDevice>& devices() const { return devices_; }
    BurnerMonitor& burnerMonitor() { return monitor; }
    // The center the burner monitor posts on.
    NotificationCenter& notificationCenter() const { return center; }

    void deviceAppeared(const Notification& notification);
    void deviceDisappeared(const Notification& notification);

    // Asked when a burn starts; forwarded to the launch counter.
    void testReview();

    // --- menu actions ---
    // Shows the preferences window: made at the first call, centred whenever it is not visible,
    // raised and activated every time.
    void onPreferences();
    // Runs the about box as an application-modal dialog; returns when it has been closed.
    void onAbout();
    // Opens the online user guide in the default browser.
    void showHelp();
    // Shows the log file selected in the file viewer.
    void revealLogPath();

    // Null until the first onPreferences.
    PreferencesController* preferencesController() const { return preferencesController_.get(); }
    // Null until launch.
    ReviewManager* review() const { return review_.get(); }
    WorkspaceService& workspace() const { return *workspace_; }

private:
    bool bBurning = false;
    const void* burnHolder = nullptr;
    std::unique_ptr<ReviewManager> review_;
    std::unique_ptr<PreferencesController> preferencesController_;
    QList<BurnerDevice> devices_;
    Settings& settings;
    NotificationCenter& center;
    std::shared_ptr<WorkspaceService> workspace_;
    BurnerMonitor monitor;
    NotificationCenter::Token appearedToken;
    NotificationCenter::Token disappearedToken;
};
