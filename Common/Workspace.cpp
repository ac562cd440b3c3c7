#include "Workspace.h"

#include <QDesktopServices>

#include "MarlLog.h"

namespace {

Workspace*& replacement() {
    static Workspace* instance = nullptr;
    return instance;
}

} // namespace

bool Workspace::openURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https")) {
        MarlLog("Not a web address: %s", qPrintable(url.toString()));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

Workspace& Workspace::shared() {
    static Workspace desktop;
    return replacement() ? *replacement() : desktop;
}

void Workspace::setShared(Workspace* newReplacement) {
    replacement() = newReplacement;
}
