// What the soundtrack card asks of an audio player: play one file at a volume. When a play comes
// to its natural end the player posts "PlayFinished" on the default center with itself as sender,
// from whichever thread it runs on. MarlSoundtrackPlayer plays through the converter framework;
// tests give a fake.
#pragma once

#include <QString>

class SoundtrackPlayer {
public:
    virtual ~SoundtrackPlayer() = default;
    virtual void loadFile(const QString& path) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void setVolume(double volume) = 0; // 0 to 1
};
