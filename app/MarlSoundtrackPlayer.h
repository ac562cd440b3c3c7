// The soundtrack player of the converter framework (MarlAudioPlayer) behind SoundtrackPlayer: its
// end-of-play signal becomes the "PlayFinished" post, with this object as sender.
#pragma once

#include <memory>

#include "SoundtrackPlayer.h"

class MarlAudioPlayer;

class MarlSoundtrackPlayer : public SoundtrackPlayer {
public:
    MarlSoundtrackPlayer();
    ~MarlSoundtrackPlayer() override;

    void loadFile(const QString& path) override;
    void play() override;
    void stop() override;
    void setVolume(double volume) override;

private:
    std::unique_ptr<MarlAudioPlayer> player;
};
