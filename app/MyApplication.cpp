#include "MyApplication.h"

#include <QEvent>

#include "AppDelegate.h"
#include "MarlLog.h"

MyApplication::MyApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MyApplication::mayQuit() {
    if (!delegate || delegate->canStartBurn(false)) return !closeDocuments || closeDocuments();
    if (quitRefused)
        quitRefused();
    else
        appLog("%s", kCannotQuitText);
    return false;
}

bool MyApplication::terminate() {
    if (!mayQuit()) return false;
    QCoreApplication::quit();
    return true;
}

// Every way of quitting ends in a Quit event; ignoring it keeps the main loop running.
bool MyApplication::event(QEvent* event) {
    if (event->type() == QEvent::Quit && !mayQuit()) {
        event->ignore();
        return true;
    }
    return QApplication::event(event);
}
