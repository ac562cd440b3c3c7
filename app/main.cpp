// The program's entry: start-up and the log file, then the application's main loop with a window
// per project.
#include <QElapsedTimer>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>

#include "AppDelegate.h"
#include "ApplicationName.h"
#include "DVDMovie.h"
#include "DVDProject.h"
#include "DialogService.h"
#include "DocumentWindow.h"
#include "LibburnService.h"
#include "MarlLog.h"
#include "MyApplication.h"
#include "MyDocumentController.h"
#include "StartUp.h"

int main(int argc, char** argv) {
    installLogHandler();
    startUp(AppDelegate::logPath());

    QCoreApplication::setApplicationName(kApplicationName);
    MyApplication application(argc, argv);
    AppDelegate delegate(std::make_shared<LibburnService>());
    application.setDelegate(&delegate);
    application.setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    delegate.applicationWillFinishLaunching();

    MyDocumentController documents;
    application.setQuitRefusedHandler([] {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Modal;
        request.message = MyApplication::kCannotQuitTitle;
        request.informativeText = MyApplication::kCannotQuitText;
        request.buttons = {"Continue"};
        DialogService::shared().runModal(request);
    });
    application.setCloseDocumentsHandler([&documents] { return documents.closeAll(); });
    // A logout during a burn is cancelled.
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [&delegate](QSessionManager& manager) {
                         if (!delegate.canStartBurn(false)) manager.cancel();
                     });

    QStringList files = application.arguments();
    files.removeFirst();
    documents.openAtLaunch(files);
    // Under tools/screenshot.sh: the screen once every movie has its thumbnail (at most 60 s)
    // and the window has settled, then quit.
    const QString screenshot = qEnvironmentVariable("TAVLO_SCREENSHOT");
    QTimer settle;
    if (!screenshot.isEmpty()) {
        auto loaded = [&documents] {
            for (DocumentWindow* window : documents.windows())
                for (const auto& movie : window->document().maker().project().movies())
                    if (!movie->bLoaded()) return false;
            return true;
        };
        QElapsedTimer waited;
        waited.start();
        int settledTicks = 0;
        QObject::connect(&settle, &QTimer::timeout, &application, [=, &settledTicks]() mutable {
            settledTicks = loaded() ? settledTicks + 1 : 0;
            if (settledTicks < 5 && waited.elapsed() < 60000) return;
            QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot);
            QCoreApplication::exit(settledTicks >= 5 ? 0 : 1);
        });
        settle.start(200);
    }
    const int result = application.exec();
    application.setCloseDocumentsHandler({});
    application.setDelegate(nullptr);
    return result;
}
