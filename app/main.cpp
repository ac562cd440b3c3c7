// The program's entry: start-up and the log file, then the application's main loop.
#include "AppDelegate.h"
#include "ApplicationName.h"
#include "LibburnService.h"
#include "MarlLog.h"
#include "MyApplication.h"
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
    const int result = application.exec();
    application.setDelegate(nullptr);
    return result;
}
