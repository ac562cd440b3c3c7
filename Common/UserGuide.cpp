#include "UserGuide.h"

#include "Settings.h"
#include "Workspace.h"

QUrl UserGuide::url(const Settings& settings) {
    QString address = settings.stringForKey(kAddressKey).trimmed();
    if (address.isEmpty()) address = kDefaultAddress;
    while (address.endsWith('/'))
        address.chop(1);
    return QUrl(address + kPath);
}

bool UserGuide::open(const Settings& settings) {
    return Workspace::shared().openURL(url(settings));
}
