// The one application object of the test process, made on first use, and per-process folders for
// everything the tests write through QStandardPaths and QSettings.
#pragma once

#include <cstdlib>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "ApplicationName.h"
#include "MyApplication.h"

namespace test {

// A folder of this test process, removed when the process ends.
inline QString processFolder() {
    static QTemporaryDir folder(QDir::tempPath() + "/tavlo-tests-XXXXXX");
    return folder.path();
}

// The support folder, settings, caches and runtime files of the application go under `root`, never
// into the user's home.
inline void isolateUserFolders(const QString& root) {
    const QByteArray folder = QFile::encodeName(root);
    setenv("XDG_DATA_HOME", (folder + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").constData(), 1);
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The same in the process folder, once.
inline void isolateUserFolders() {
    static const bool done = [] {
        isolateUserFolders(processFolder());
        return true;
    }();
    (void)done;
}

inline MyApplication& application() {
    static MyApplication* instance = [] {
        isolateUserFolders();
        QCoreApplication::setApplicationName(kApplicationName);
        static int argc = 1;
        static char name[] = "tavlo_tests";
        static char* argv[] = {name, nullptr};
        return new MyApplication(argc, argv); // lives as long as the process
    }();
    return *instance;
}

// Runs the main loop's pending work until `done` holds; false when it still does not after
// `limitMs` (a bound against a hang, not a speed goal).
inline bool processEventsUntil(const std::function<bool()>& done, int limitMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace test
