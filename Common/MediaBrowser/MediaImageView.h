// The grid's thumbnails: for each item the grid shows, an unframed picture of its file made in a
// small pool of threads and shown on the main thread, only on the item it was made for.
#pragma once

#include <memory>
#include <mutex>
#include <set>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include "BrowserPropertySource.h"
#include "MediaItem.h"

// Main thread, apart from the pool. Each job makes its picture with a source of its own from the
// factory. Destroying the object drops the waiting jobs, cancels the running ones, waits for them
// and drops results not yet shown.
class MediaImageView : public QObject {
    Q_OBJECT
public:
    static constexpr int kPoolThreads = 2;
    static constexpr int kThumbWidth = 192;
    static constexpr int kThumbHeight = 108;
    static constexpr char kFoundImageLog[] = "Found Image - %s";

    explicit MediaImageView(const BrowserPropertySourceFactory& sources, QObject* parent = nullptr);
    ~MediaImageView() override;

    // Shows the item: clears its picture and starts making a new one from its location.
    void setObjectValue(const MediaItemPtr& item);
    // Forgets every item (the grid shows another listing): no earlier picture shows after this.
    void clear();
    // The picture shown for an item, null while none is made.
    QImage image(const MediaItem* item) const { return images.value(item); }

    // The unframed picture of a file: a frame of the movie, else the generic file icon, fitted into
    // 192 x 108; "missing-file.png" when no file is there.
    static QImage dothumbnail(const QUrl& file, BrowserPropertySource& source);

    // Waits (bounded) until the pool is idle; for tests.
    bool waitForPool(int limitMs);

signals:
    void imageChanged(const MediaItem* item);

private:
    void shown(const MediaItem* item, quint64 request, const QImage& picture);

    BrowserPropertySourceFactory factory;
    QHash<const MediaItem*, QImage> images;
    QHash<const MediaItem*, quint64> requests; // the request whose picture may show on each item
    quint64 lastRequest = 0;

    std::mutex runningLock;
    std::set<BrowserPropertySource*> running;
    bool stopping = false; // under runningLock

    QThreadPool pool;
    std::unique_ptr<QObject> receiver; // main-thread context of results; goes with this object
};
