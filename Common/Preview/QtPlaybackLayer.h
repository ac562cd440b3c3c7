// The playback layer on Qt Multimedia: a QMediaPlayer into a QVideoSink whose frames become
// images for the player to paint, and a QAudioOutput for the sound.
#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "PlaybackLayer.h"

class QAudioOutput;
class QMediaPlayer;
class QTimer;
class QVideoFrame;
class QVideoSink;

// Lives on the main thread, made after the application object. Backwards play is emulated,
// since the backends play backwards unreliably or not at all: the player stays paused and steps
// back kReverseStepMs × |rate| every kReverseStepMs until it reaches the start.
class QtPlaybackLayer : public PlaybackLayer {
public:
    static constexpr int kReverseStepMs = 100;

    QtPlaybackLayer();
    ~QtPlaybackLayer() override;
    QtPlaybackLayer(const QtPlaybackLayer&) = delete;
    QtPlaybackLayer& operator=(const QtPlaybackLayer&) = delete;

    void setListener(Listener* listener) override { listener_ = listener; }
    uint64_t open(const QString& path) override;
    void unload() override;
    uint64_t generation() const override { return generation_; }
    void setLooping(bool loop) override;
    void play() override;
    void pause() override;
    void setRate(double rate) override;
    double rate() const override { return rate_; }
    void seekToStart() override;

    // The position in the source, in milliseconds.
    qint64 position() const;
    bool isMuted() const;

private:
    void frameArrived(const QVideoFrame& frame);
    void deliverFrame();
    void statusChanged(int status);
    void failed(const QString& reason);
    void stepBack();
    void applyRate();

    Listener* listener_ = nullptr;
    // Declared before the player, which refers to both, so that it goes first.
    std::unique_ptr<QVideoSink> sink;
    std::unique_ptr<QAudioOutput> audio;
    std::unique_ptr<QMediaPlayer> player;
    std::unique_ptr<QTimer> reverseTimer;
    // Receiver of the player's signals; gone with the layer, so no report reaches it afterwards.
    std::unique_ptr<QObject> context;

    uint64_t generation_ = 0;
    bool hasSource = false;
    bool looping = false;
    bool playing = false;
    double rate_ = 1.0;
    // Per source: reached the loaded state (an end before that belongs to the previous source),
    // and whether its end or failure was told.
    bool loaded = false;
    bool endTold = false;
    bool failureTold = false;
    // The latest frame, not yet converted, and the source it came from.
    std::unique_ptr<QVideoFrame> pendingFrame;
    uint64_t pendingGeneration = 0;
    bool conversionQueued = false;
};
