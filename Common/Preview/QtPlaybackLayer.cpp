#include "QtPlaybackLayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

#include "MediaBackend.h"

QtPlaybackLayer::QtPlaybackLayer() {
    // The backend is chosen before the first media object of the process is made.
    chooseMediaBackend();
    sink = std::make_unique<QVideoSink>();
    audio = std::make_unique<QAudioOutput>();
    player = std::make_unique<QMediaPlayer>();
    reverseTimer = std::make_unique<QTimer>();
    context = std::make_unique<QObject>();
    player->setVideoSink(sink.get());
    player->setAudioOutput(audio.get());
    reverseTimer->setInterval(kReverseStepMs);
    // The sink may report from the backend's own thread; the context queues it onto this one.
    QObject::connect(sink.get(), &QVideoSink::videoFrameChanged, context.get(),
                     [this](const QVideoFrame& frame) { frameArrived(frame); });
    QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, context.get(),
                     [this](QMediaPlayer::MediaStatus status) { statusChanged(int(status)); });
    QObject::connect(player.get(), &QMediaPlayer::errorOccurred, context.get(),
                     [this](QMediaPlayer::Error error, const QString& text) {
                         if (error != QMediaPlayer::NoError) failed(text);
                     });
    QObject::connect(reverseTimer.get(), &QTimer::timeout, context.get(), [this] { stepBack(); });
}

QtPlaybackLayer::~QtPlaybackLayer() {
    listener_ = nullptr;
    context.reset();
    reverseTimer->stop();
    player->stop();
}

uint64_t QtPlaybackLayer::open(const QString& path) {
    reverseTimer->stop();
    player->stop();
    ++generation_;
    hasSource = true;
    loaded = endTold = failureTold = false;
    playing = false;
    looping = false;
    rate_ = 1.0;
    applyRate();
    player->setLoops(QMediaPlayer::Once);
    player->setSource(QUrl::fromLocalFile(path));
    return generation_;
}

void QtPlaybackLayer::unload() {
    reverseTimer->stop();
    pendingFrame.reset();
    ++generation_;
    hasSource = false;
    playing = false;
    player->stop();
    player->setSource(QUrl());
}

void QtPlaybackLayer::setLooping(bool loop) {
    looping = loop;
    player->setLoops(loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void QtPlaybackLayer::play() {
    if (!hasSource) return;
    playing = true;
    if (rate_ < 0)
        reverseTimer->start();
    else
        player->play();
}

void QtPlaybackLayer::pause() {
    if (!hasSource) return;
    playing = false;
    reverseTimer->stop();
    player->pause();
}

void QtPlaybackLayer::setRate(double rate) {
    if (rate == 0) return;
    rate_ = rate;
    applyRate();
    if (!hasSource || !playing) return;
    if (rate_ < 0) {
        player->pause();
        reverseTimer->start();
    } else {
        reverseTimer->stop();
        player->play();
    }
}

void QtPlaybackLayer::applyRate() {
    audio->setMuted(rate_ != 1.0);
    if (rate_ > 0) player->setPlaybackRate(rate_);
}

void QtPlaybackLayer::seekToStart() {
    if (hasSource) player->setPosition(0);
}

qint64 QtPlaybackLayer::position() const {
    return player->position();
}

bool QtPlaybackLayer::isMuted() const {
    return audio->isMuted();
}

void QtPlaybackLayer::stepBack() {
    const qint64 at = player->position();
    // At the start the first picture stays: no further seek, and no end.
    if (at <= 0) return;
    const qint64 step = qint64(kReverseStepMs * -rate_);
    player->setPosition(std::max<qint64>(0, at - step));
}

void QtPlaybackLayer::frameArrived(const QVideoFrame& frame) {
    if (!hasSource || !listener_) return;
    // The backend's streaming thread waits for this handler, only so long before it counts the
    // frame as refused and stops with an error; the first conversion to an image can take longer
    // (it may set up a graphics context). So the frame is only kept here and converted on a later
    // turn of the main loop; frames that come meanwhile replace it.
    pendingFrame = std::make_unique<QVideoFrame>(frame);
    pendingGeneration = generation_;
    if (conversionQueued) return;
    conversionQueued = true;
    QMetaObject::invokeMethod(
        context.get(), [this] { deliverFrame(); }, Qt::QueuedConnection);
}

void QtPlaybackLayer::deliverFrame() {
    conversionQueued = false;
    if (!pendingFrame) return;
    const std::unique_ptr<QVideoFrame> frame = std::move(pendingFrame);
    if (!hasSource || !listener_ || pendingGeneration != generation_) return;
    listener_->playbackFrame(pendingGeneration, frame->isValid() ? frame->toImage() : QImage());
}

void QtPlaybackLayer::statusChanged(int status) {
    if (!hasSource) return;
    switch (QMediaPlayer::MediaStatus(status)) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        loaded = true;
        break;
    case QMediaPlayer::InvalidMedia:
        failed(player->errorString());
        break;
    case QMediaPlayer::EndOfMedia:
        if (!loaded) break;
        if (looping) {
            // A backend that stops at the end in spite of the loop count starts over here.
            player->setPosition(0);
            if (playing) player->play();
            break;
        }
        playing = false;
        reverseTimer->stop();
        if (!endTold && listener_) {
            endTold = true;
            listener_->playbackEnded(generation_);
        }
        break;
    default:
        break;
    }
}

void QtPlaybackLayer::failed(const QString& reason) {
    if (!hasSource || failureTold) return;
    failureTold = true;
    playing = false;
    reverseTimer->stop();
    if (listener_) listener_->playbackFailed(generation_, reason);
}
