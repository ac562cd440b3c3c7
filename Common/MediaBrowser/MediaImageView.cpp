#include "MediaImageView.h"

#include <QFileInfo>

#include "BrowserImages.h"
#include "BrowserPropertyThread.h"
#include "MarlLog.h"
#include "createURL.h"

MediaImageView::MediaImageView(const BrowserPropertySourceFactory& sources, QObject* parent)
    : QObject(parent), factory(sources), receiver(std::make_unique<QObject>()) {
    pool.setMaxThreadCount(kPoolThreads);
}

MediaImageView::~MediaImageView() {
    pool.clear();
    {
        std::lock_guard guard(runningLock);
        stopping = true;
        for (BrowserPropertySource* source : running)
            source->cancel();
    }
    pool.waitForDone();
    receiver.reset(); // pictures handed over but not shown are dropped with it
}

void MediaImageView::setObjectValue(const MediaItemPtr& item) {
    if (!item) return;
    const MediaItem* key = item.get();
    images.remove(key);
    const quint64 request = ++lastRequest;
    requests.insert(key, request);
    emit imageChanged(key);

    const QUrl url = createURL(item->location());
    pool.start([this, key, request, url, keep = item] {
        std::unique_ptr<BrowserPropertySource> source;
        {
            std::lock_guard guard(runningLock);
            if (stopping) return;
            source = factory();
            running.insert(source.get());
        }
        QImage picture;
        try {
            picture = dothumbnail(url, *source);
        } catch (const std::exception&) {
            // No picture for this file.
        }
        {
            std::lock_guard guard(runningLock);
            running.erase(source.get());
        }
        QMetaObject::invokeMethod(
            receiver.get(), [this, key, request, picture] { shown(key, request, picture); },
            Qt::QueuedConnection);
    });
}

void MediaImageView::clear() {
    pool.clear(); // jobs not started yet are dropped; running ones finish unseen
    requests.clear();
    images.clear();
}

void MediaImageView::shown(const MediaItem* item, quint64 request, const QImage& picture) {
    if (requests.value(item) != request || picture.isNull()) return;
    images.insert(item, picture);
    emit imageChanged(item);
}

QImage MediaImageView::dothumbnail(const QUrl& file, BrowserPropertySource& source) {
    const QString path = urlPath(file);
    const QSize size(kThumbWidth, kThumbHeight);
    QImage picture;
    if (QFileInfo::exists(path)) {
        const QImage frame = source.movieFrame(path);
        picture = BrowserPropertyThread::fitOnTransparency(
            frame.isNull() ? BrowserImages::named(BrowserPropertyThread::kFileIconImage) : frame, size);
    } else {
        picture = BrowserImages::named(BrowserPropertyThread::kMissingFileImage);
    }
    if (!picture.isNull()) appLog(kFoundImageLog, qUtf8Printable(file.toString()));
    return picture;
}

bool MediaImageView::waitForPool(int limitMs) {
    return pool.waitForDone(limitMs);
}
