#include "MediaBrowserLink.h"

#include "createURL.h"

QList<QUrl> MediaBrowserLink::selectedURLs() const {
    QList<QUrl> urls;
    for (const QString& path : view->selectedItems())
        urls << createURL(path);
    return urls;
}
