// Fonts and off-screen drawing need a GUI application object; the tests share one, made on first
// use (QT_QPA_PLATFORM=offscreen keeps it off any display) and kept for the life of the process.
#pragma once

#include <QApplication>
#include <QCoreApplication>

inline void ensureGuiApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "tavlo_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}
