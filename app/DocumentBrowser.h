// What the document asks of the media browser: its selected items as file URLs.
#pragma once

#include <QList>
#include <QUrl>

class DocumentBrowser {
public:
    virtual ~DocumentBrowser() = default;

    // The sender of "BrowserItemDoubleClick".
    virtual const void* notificationSender() const = 0;
    // The selected items, each made into a file URL, in selection order.
    virtual QList<QUrl> selectedURLs() const = 0;
    // Off while a burn runs.
    virtual void setEnabled(bool enabled) = 0;
};
