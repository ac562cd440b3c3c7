// The playback layer under the preview player: one movie source at a time, its frames handed to
// the player as images. Behind this interface so the player's DVD behaviour can be driven by a fake
// in tests; QtPlaybackLayer is the real one.
#pragma once

#include <cstdint>

#include <QImage>
#include <QString>

class PlaybackLayer {
public:
    // What the layer tells its player, always on the main thread. Every report carries the
    // generation of the source it belongs to, so a report that arrives after a newer open (or an
    // unload) can be told apart from one of the current source.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The latest picture of the source; a null image when it has none to show.
        virtual void playbackFrame(uint64_t generation, const QImage& frame) = 0;
        // The source played to its end. Told at most once per opened source, never while looping.
        virtual void playbackEnded(uint64_t generation) = 0;
        // The source cannot be opened or played. Told at most once per opened source.
        virtual void playbackFailed(uint64_t generation, const QString& reason) = 0;
    };

    virtual ~PlaybackLayer() = default;

    // Not owned; null stops the reports.
    virtual void setListener(Listener* listener) = 0;

    // Drops the current source and opens the file at `path`, paused at its start with rate 1.0
    // and no looping. Answers the new source's generation, which is also generation() from now on.
    virtual uint64_t open(const QString& path) = 0;
    // Drops the current source: no picture, no sound, no reports. Raises the generation as well.
    virtual void unload() = 0;
    virtual uint64_t generation() const = 0;

    // Whether the source starts again at its end (and so never ends).
    virtual void setLooping(bool loop) = 0;
    virtual void play() = 0;
    // Stops where it is, holding the picture.
    virtual void pause() = 0;
    // 1.0 normal speed; 4.0 fast forward; -4.0 backwards, holding the first picture once it gets
    // there. Sound only at 1.0.
    virtual void setRate(double rate) = 0;
    virtual double rate() const = 0;
    virtual void seekToStart() = 0;
};
