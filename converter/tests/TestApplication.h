// The Qt application object the Qt Multimedia tests need, and a bounded event-loop wait.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

inline QCoreApplication& testApplication() {
    static int argc = 1;
    static char name[] = "converter_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until done() holds or the time is up; whether it holds.
template <typename Predicate> bool spinUntil(Predicate done, int milliseconds) {
    testApplication();
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
