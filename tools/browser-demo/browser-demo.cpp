// Shows the media browser in a 900 x 600 window over a given Movies folder, with the Movies row
// selected. With TAVLO_SCREENSHOT set to a PNG path, it waits until every movie has its duration
// and grid picture, writes the screen there and quits (tools/screenshot.sh runs it under Xvfb).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

#include "ConverterPropertySource.h"
#include "MarlLog.h"
#include "MediaBrowserController.h"
#include "MediaBrowserView.h"
#include "MediaImageView.h"
#include "MediaOutlineModel.h"
#include "Settings.h"

namespace {

constexpr int kMoviesRow = 2;
constexpr int kLimitMs = 60000;

bool everythingShown(const MediaBrowserView& view) {
    const auto& items = view.controller().itemArray();
    if (items.empty()) return false;
    for (const MediaItemPtr& item : items)
        if (item->icon().isNull() || view.gridImages().image(item.get()).isNull()) return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: browser-demo <Movies folder>\n");
        return 2;
    }
    QTemporaryDir scratch;
    Settings settings(scratch.filePath("settings.ini"));
    BrowserRoots roots;
    roots.moviesFolder = QFileInfo(argv[1]).absoluteFilePath();
    roots.iTunesLibraryFile = scratch.filePath("no iTunes library.xml");

    MediaBrowserView view(roots, settings, ConverterPropertySource::factory());
    view.setWindowTitle("Tavlo Pro - Media Browser");
    view.resize(900, 600);
    view.show();
    QTreeView* outline = reinterpret_cast<QTreeView*>(view.outline());
    outline->selectionModel()->select(view.controller().outlineModel()->indexOfRoot(kMoviesRow),
                                      QItemSelectionModel::ClearAndSelect);
    outline->expand(view.controller().outlineModel()->indexOfRoot(kMoviesRow));

    const QString screenshot = qEnvironmentVariable("TAVLO_SCREENSHOT");
    if (screenshot.isEmpty()) return app.exec();

    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    int result = 1;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool ready = everythingShown(view);
        if (!ready && clock.elapsed() < kLimitMs) return;
        poll.stop();
        // One more round of painting, then the screen as it is.
        QTimer::singleShot(300, [&, ready] {
            const QPixmap shot = view.screen()->grabWindow(0);
            result = shot.save(screenshot) && ready ? 0 : 1;
            if (!ready) std::fprintf(stderr, "browser-demo: pictures still missing after %d ms\n", kLimitMs);
            app.quit();
        });
    });
    poll.start(200);
    app.exec();
    return result;
}
