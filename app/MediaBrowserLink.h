// The media browser's panel behind the document's view of it: the panel is the sender of
// "BrowserItemDoubleClick", and its selected paths become file URLs.
#pragma once

#include "DocumentBrowser.h"
#include "MediaBrowserView.h"

class MediaBrowserLink : public DocumentBrowser {
public:
    // `view` is not owned; it belongs to the window and outlives the document's use of it.
    explicit MediaBrowserLink(MediaBrowserView* view_) : view(view_) {}

    // The panel posts with itself, as a QWidget, as the sender.
    const void* notificationSender() const override { return static_cast<const QWidget*>(view); }
    QList<QUrl> selectedURLs() const override;
    void setEnabled(bool enabled) override { view->setEnabled(enabled); }

private:
    MediaBrowserView* view;
};
