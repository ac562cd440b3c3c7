// Five workers that fill in what is slow to learn about listed items: each item's duration and its
// framed 192 x 108 cover picture, announced by "BrowserPropertyFinished" on the main thread.
#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include "BrowserPropertySource.h"
#include "MediaItem.h"

// Made and destroyed on the main thread. The job queue and the duration cache each have their own
// lock; neither is held with the other, nor while a source works or a result is handed over.
// Results reach the main thread by queued calls, never waited for, so a worker cannot wait on a main
// thread that is joining it. Destroying the object drops the waiting jobs, cancels the running reads
// and pictures, joins the workers, and drops any result not yet delivered: nothing arrives after.
class BrowserPropertyThread {
public:
    static constexpr int kWorkerCount = 5;
    static constexpr int kCoverWidth = 192;
    static constexpr int kCoverHeight = 108;
    static constexpr char kMissingFileImage[] = "missing-file.png";
    static constexpr char kCoverMaskImage[] = "browser_cover_mask.png";
    static constexpr char kCoverBorderImage[] = "browser_cover_border.png";
    // What stands in for a file's own icon: the workers draw with images only.
    static constexpr char kFileIconImage[] = "browser-file.png";

    // Starts the five workers at once, each with a source of its own from the factory.
    explicit BrowserPropertyThread(const BrowserPropertySourceFactory& factory);
    ~BrowserPropertyThread();
    BrowserPropertyThread(const BrowserPropertyThread&) = delete;
    BrowserPropertyThread& operator=(const BrowserPropertyThread&) = delete;

    // Appends the items to the queue, after dropping every waiting job when clearQueue is set. Jobs
    // already taken by a worker complete and are announced.
    void processItems(const std::vector<MediaItemPtr>& items, bool clearQueue);

    // The framed cover picture of a file: "missing-file.png" when no file is there, else a frame of
    // the movie, else the generic file icon, each fitted into 192 x 108.
    QImage dothumbnail(const QUrl& file, BrowserPropertySource& source) const;

    // The framed version of an image: the cover mask, the image kept only where the mask is
    // opaque, and the border over it, each over the whole image.
    static QImage fancifyImage(const QImage& image);
    static QImage fancifyImage(const QImage& image, const QImage& mask, const QImage& border);
    // The image scaled to fit size with its aspect kept, centred on transparency.
    static QImage fitOnTransparency(const QImage& image, const QSize& size);

    // How many jobs wait (for tests and diagnostics).
    int waitingJobs() const;

private:
    void go(BrowserPropertySource& source);

    std::unique_ptr<QObject> receiver; // main-thread context of the results; goes last
    std::vector<std::unique_ptr<BrowserPropertySource>> sources;

    mutable std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<MediaItemPtr> jobQueue;
    bool stopping = false; // under queueLock

    std::mutex cacheLock;
    QHash<QString, double> durationCache; // location to seconds; entries are never removed

    std::array<std::thread, kWorkerCount> threads;
};
