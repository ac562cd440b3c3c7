#include "BrowserPropertyThread.h"

#include <exception>

#include <QFileInfo>
#include <QPainter>

#include "BrowserImages.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "createURL.h"

BrowserPropertyThread::BrowserPropertyThread(const BrowserPropertySourceFactory& factory)
    : receiver(std::make_unique<QObject>()) {
    for (int i = 0; i < kWorkerCount; ++i)
        sources.push_back(factory());
    for (int i = 0; i < kWorkerCount; ++i)
        threads[size_t(i)] = std::thread([this, source = sources[size_t(i)].get()] { go(*source); });
}

BrowserPropertyThread::~BrowserPropertyThread() {
    {
        std::lock_guard guard(queueLock);
        stopping = true;
        jobQueue.clear();
    }
    queueChanged.notify_all();
    for (auto& source : sources)
        source->cancel();
    for (auto& thread : threads)
        thread.join();
    // Results handed over but not yet delivered go with their context object.
    receiver.reset();
}

void BrowserPropertyThread::processItems(const std::vector<MediaItemPtr>& items, bool clearQueue) {
    {
        std::lock_guard guard(queueLock);
        if (clearQueue) jobQueue.clear();
        jobQueue.insert(jobQueue.end(), items.begin(), items.end());
    }
    queueChanged.notify_all();
}

int BrowserPropertyThread::waitingJobs() const {
    std::lock_guard guard(queueLock);
    return int(jobQueue.size());
}

void BrowserPropertyThread::go(BrowserPropertySource& source) {
    for (;;) {
        MediaItemPtr item;
        {
            std::unique_lock guard(queueLock);
            queueChanged.wait(guard, [&] { return stopping || !jobQueue.empty(); });
            if (stopping) return;
            item = jobQueue.front();
            jobQueue.pop_front();
        }
        const QString location = item ? item->location() : QString();
        if (location.isEmpty()) continue;
        const QUrl url = createURL(location);

        double duration = 0.0;
        {
            std::lock_guard guard(cacheLock);
            duration = durationCache.value(location, 0.0);
        }
        QImage cover;
        try {
            if (duration == 0.0) { // a stored 0 counts as unknown: such a file is read again
                duration = source.readDuration(urlPath(url));
                std::lock_guard guard(cacheLock);
                durationCache.insert(location, duration);
            }
            cover = dothumbnail(url, source);
        } catch (const std::exception&) {
            // A source that fails this way knows nothing more of the file; the item still completes.
        }

        QMetaObject::invokeMethod(
            receiver.get(),
            [item, duration, cover] {
                item->setDuration(duration);
                item->setIcon(cover);
                NotificationCenter::defaultCenter().post(notifications::kBrowserPropertyFinished, item.get());
            },
            Qt::QueuedConnection);
    }
}

QImage BrowserPropertyThread::dothumbnail(const QUrl& file, BrowserPropertySource& source) const {
    const QSize size(kCoverWidth, kCoverHeight);
    const QString path = urlPath(file);
    QImage picture;
    if (!QFileInfo::exists(path)) {
        picture = BrowserImages::named(kMissingFileImage);
    } else {
        const QImage frame = source.movieFrame(path);
        picture = fitOnTransparency(frame.isNull() ? BrowserImages::named(kFileIconImage) : frame, size);
    }
    return fancifyImage(picture);
}

QImage BrowserPropertyThread::fancifyImage(const QImage& image) {
    return fancifyImage(image, BrowserImages::named(kCoverMaskImage),
                        BrowserImages::named(kCoverBorderImage));
}

QImage BrowserPropertyThread::fancifyImage(const QImage& image, const QImage& mask, const QImage& border) {
    if (image.isNull()) return QImage();
    QImage framed(image.size(), QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    const QRect whole(QPoint(0, 0), image.size());
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!mask.isNull()) painter.drawImage(whole, mask);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(whole, image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!border.isNull()) painter.drawImage(whole, border);
    return framed;
}

QImage BrowserPropertyThread::fitOnTransparency(const QImage& image, const QSize& size) {
    QImage fitted(size, QImage::Format_ARGB32_Premultiplied);
    fitted.fill(Qt::transparent);
    if (image.isNull()) return fitted;
    const QSize scaled = image.size().scaled(size, Qt::KeepAspectRatio);
    const QRect target(QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2),
                       scaled);
    QPainter painter(&fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    return fitted;
}
