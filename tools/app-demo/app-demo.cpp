// The project window over the given movies, in a Movies folder of its own and with settings and
// support files in a temporary folder, so the user's own are never read or written. With
// TAVLO_SCREENSHOT set to a folder it takes the window's screenshots one after the other, writes
// them there and quits (tools/app-demo/make-screenshots.sh runs it under Xvfb): the window once
// every thumbnail is in, the window without the media browser, each option panel, the ISO question,
// the burn-setup dialog over a drive holding a blank DVD, and the status bar running and done.
// Without it the window stays open.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "AppDelegate.h"
#include "ApplicationName.h"
#include "BurnSetupDialog.h"
#include "DVDMovieView.h"
#include "DVDView.h"
#include "DocumentWindow.h"
#include "MarlLog.h"
#include "MediaBrowserController.h"
#include "MediaBrowserView.h"
#include "MediaImageView.h"
#include "MediaOutlineModel.h"
#include "MediaOutlineView.h"
#include "MyApplication.h"
#include "MyDocumentController.h"
#include "OptionBarView.h"
#include "OptionButton.h"
#include "OptionPopupView.h"
#include "Settings.h"

// The burner fake of the tests: drives and media as the demo sets them.
#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/TestApplication.h"

namespace {

constexpr int kThumbnailLimitMs = 60000;
constexpr int kStepLimitMs = 15000;
// Past the canvas's tile animation and a round of painting.
constexpr int kSettleMs = 800;
// Nothing here takes this long; a step that never ends stops the program instead of hanging it.
constexpr int kWatchdogMs = 240000;
constexpr std::chrono::milliseconds kScanInterval{300};
// The browser pane's Movies library, selected so that the pane lists the demo's movies.
constexpr int kMoviesRow = 2;

constexpr char kDriveAddress[] = "/dev/sr0";
// A blank single-layer DVD-R: 4.7 GB free, written at 4x, 8x or 16x.
constexpr qint64 kBlankDvdBlocks = 2295104;
constexpr char kProgressText[] = "Converting Movie 2";
constexpr double kProgress = 0.4;

// No drive at first, so that Burn asks the ISO question; later one holding a blank DVD.
void insertBlankDvd(test::FakeBurnerService& burners) {
    const int x1 = BurnSetupDialog::kDVDSpeed1x;
    burners.setMedium(kDriveAddress, MediaStatus{kBlankDvdBlocks, {4 * x1, 8 * x1, 16 * x1}});
    burners.setDrives({test::FakeBurnerService::drive(kDriveAddress)});
}

// The tests' isolation (settings, support folder, caches and runtime files in a temporary folder),
// with the Movies folder `movies` and an empty Music folder, so the browser pane shows the demo's
// movies and no library of the user's.
void isolateUserFolders(const QString& movies) {
    test::isolateUserFolders();
    const QString root = test::processFolder();
    QDir().mkpath(root + "/Music");
    QDir().mkpath(root + "/config");
    QFile dirs(root + "/config/user-dirs.dirs");
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write(
            QString("XDG_VIDEOS_DIR=\"%1\"\nXDG_MUSIC_DIR=\"%2\"\n").arg(movies, root + "/Music").toUtf8());
}

void settle(int ms = kSettleMs) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()>& done, int limitMs = kStepLimitMs) {
    return test::processEventsUntil(done, limitMs);
}

void showMoviesLibrary(MediaBrowserView& browser) {
    const QModelIndex movies = browser.controller().outlineModel()->indexOfRoot(kMoviesRow);
    browser.outline()->selectionModel()->select(movies, QItemSelectionModel::ClearAndSelect);
    browser.outline()->expand(movies);
}

// Every movie of the pane with its duration and grid picture.
bool browserShown(const MediaBrowserView& browser) {
    const auto& items = browser.controller().itemArray();
    if (items.empty()) return false;
    for (const MediaItemPtr& item : items)
        if (item->icon().isNull() || browser.gridImages().image(item.get()).isNull()) return false;
    return true;
}

bool fail(const char* what) {
    std::fprintf(stderr, "app-demo: %s\n", what);
    return false;
}

class Shots {
public:
    Shots(DocumentWindow& window, AppDelegate& app, test::FakeBurnerService& burners, Settings& settings,
          const QStringList& movies, const QString& folder)
        : window(window), doc(window.document()), app(app), burners(burners), settings(settings),
          movies(movies), folder(folder) {}

    bool run() {
        return thumbnails() && shoot("window.png") && browserHidden() && panels() && isoQuestion() &&
               burnSetup() && status();
    }

private:
    bool shoot(const QString& name) {
        const QString path = QDir(folder).filePath(name);
        if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path))
            return fail(qPrintable("cannot write " + path));
        std::printf("%s\n", qPrintable(path));
        return true;
    }

    // Every tile loaded with its thumbnail, Burn on, and the browser pane's pictures in.
    bool thumbnails() {
        DVDView& canvas = window.canvas();
        const auto loaded = [&] {
            if (canvas.movieCount() != movies.size()) return false;
            for (int i = 0; i < canvas.movieCount(); ++i)
                if (!canvas.tile(i)->bLoaded()) return false;
            return doc.burnAction()->isEnabled();
        };
        if (!waitUntil(loaded, kThumbnailLimitMs)) {
            QStringList titles;
            for (int i = 0; i < canvas.movieCount(); ++i)
                if (canvas.tile(i)->bLoaded()) titles << canvas.tile(i)->title();
            for (const QString& movie : movies)
                if (!titles.contains(QFileInfo(movie).completeBaseName()))
                    fail(qPrintable(
                        QString("no thumbnail after %1 s for %2").arg(kThumbnailLimitMs / 1000).arg(movie)));
            return false;
        }
        if (!waitUntil([&] { return browserShown(window.browserPane()); }, kThumbnailLimitMs))
            return fail("the media browser's pictures are still missing");
        settle();
        return true;
    }

    bool browserHidden() {
        window.toggleMediaBrowser();
        settle();
        const bool shot = shoot("browser-hidden.png");
        window.toggleMediaBrowser();
        settle();
        return shot;
    }

    // The popup holds its caller in a loop of its own until it closes: the screen is taken, and the
    // popup closed, from a timer set before it opens.
    bool popup(const QString& name, const std::function<void()>& open) {
        bool fired = false;
        bool shot = false;
        QTimer::singleShot(kSettleMs, &window, [&] {
            fired = true;
            shot = doc.optionPopup().isOpen() ? shoot(name)
                                              : fail(qPrintable(name + ": the popup did not open"));
            doc.optionPopup().onPopupDone();
        });
        open();
        return waitUntil([&] { return fired; }) && waitUntil([&] { return !doc.optionPopup().isOpen(); }) &&
               shot;
    }

    bool panels() {
        OptionBarView& bar = window.optionBar();
        const bool done = popup("theme-panel.png", [&] { doc.optionTheme(bar.btnTheme()); }) &&
                          popup("sound-panel.png", [&] { doc.optionSound(bar.btnSound()); }) &&
                          popup("capacity-panel.png", [&] { doc.optionCapacityWarning(); });
        settle();
        return done;
    }

    QMessageBox* isoBox() const {
        for (QMessageBox* box : window.findChildren<QMessageBox*>())
            if (box->isVisible()) return box;
        return nullptr;
    }

    // With no disc, Burn asks whether to make an image only; answered Cancel.
    bool isoQuestion() {
        settings.setBool(true, settings::kPromptCreateIso);
        doc.onBurn();
        if (!waitUntil([&] { return isoBox() != nullptr; })) return fail("the ISO question did not show");
        settle();
        if (!shoot("iso-question.png")) return false;
        QAbstractButton* cancel = nullptr;
        for (QAbstractButton* button : isoBox()->buttons())
            if (button->text() == Document::kCancelButton) cancel = button;
        if (!cancel) return fail("the ISO question has no Cancel button");
        cancel->click();
        if (!waitUntil([&] { return !doc.isAsking() && !isoBox(); }))
            return fail("the ISO question did not close");
        settle();
        return true;
    }

    bool burnSetup() {
        insertBlankDvd(burners);
        if (!waitUntil([&] { return app.isDiskInserted(); })) return fail("the drive did not appear");
        bool finished = false;
        BurnSetupDialog::begin(&window, app, [&](std::shared_ptr<DiscBurn>) { finished = true; });
        BurnSetupDialog* dialog = window.findChild<BurnSetupDialog*>();
        if (!dialog) return fail("the burn-setup dialog did not open");
        if (!waitUntil([&] { return dialog->canBurn(); }))
            return fail("the burn-setup dialog found no blank disc");
        settle();
        const bool shot = shoot("burn-setup.png");
        dialog->reject();
        if (!waitUntil([&] { return finished; })) return fail("the burn-setup dialog did not close");
        settle();
        return shot;
    }

    bool status() {
        doc.showViewStatus(true);
        doc.statusBar().showProgressMessage(kProgressText, kProgress);
        settle();
        bool shot = shoot("status-running.png");
        doc.statusBar().setDone(true);
        settle();
        shot = shot && shoot("status-done.png");
        doc.onDone();
        settle();
        return shot;
    }

    DocumentWindow& window;
    Document& doc;
    AppDelegate& app;
    test::FakeBurnerService& burners;
    Settings& settings;
    QStringList movies;
    QString folder;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: app-demo <movie>...\n");
        return 2;
    }
    QStringList movies;
    for (int i = 1; i < argc; ++i)
        movies << QFileInfo(QFile::decodeName(argv[i])).absoluteFilePath();
    isolateUserFolders(QFileInfo(movies.first()).absolutePath());
    installLogHandler();

    QCoreApplication::setApplicationName(kApplicationName);
    MyApplication application(argc, argv);
    auto burners = std::make_shared<test::FakeBurnerService>();
    AppDelegate delegate(burners);
    application.setDelegate(&delegate);
    delegate.applicationWillFinishLaunching(kScanInterval);

    MyDocumentController documents;
    DocumentWindow* window = documents.newDocument();
    window->move(40, 40);
    showMoviesLibrary(window->browserPane());
    QList<QUrl> urls;
    for (const QString& movie : movies)
        urls << QUrl::fromLocalFile(movie);
    window->document().addFiles(urls, -1);

    int result = 0;
    const QString folder = qEnvironmentVariable("TAVLO_SCREENSHOT");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QTimer::singleShot(kWatchdogMs, [] {
            std::fprintf(stderr, "app-demo: still running after %d s, stopped\n", kWatchdogMs / 1000);
            std::_Exit(1);
        });
        QTimer::singleShot(0, &application, [&] {
            Shots shots(*window, delegate, *burners, Settings::standardSettings(), movies, folder);
            result = shots.run() ? 0 : 1;
            window->document().clearEdited();
            documents.closeAll();
            QCoreApplication::exit(result);
        });
    }
    const int exitCode = application.exec();
    application.setDelegate(nullptr);
    return folder.isEmpty() ? exitCode : result;
}
