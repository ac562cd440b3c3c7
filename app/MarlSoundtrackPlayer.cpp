#include "MarlSoundtrackPlayer.h"

#include "MarlAudioPlayer.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"

MarlSoundtrackPlayer::MarlSoundtrackPlayer() : player(std::make_unique<MarlAudioPlayer>()) {
    QObject::connect(player.get(), &MarlAudioPlayer::playFinished, player.get(), [this](MarlAudioPlayer*) {
        NotificationCenter::defaultCenter().post(notifications::kPlayFinished,
                                                 static_cast<const SoundtrackPlayer*>(this));
    });
}

MarlSoundtrackPlayer::~MarlSoundtrackPlayer() = default;

void MarlSoundtrackPlayer::loadFile(const QString& path) {
    player->loadFile(path);
}

void MarlSoundtrackPlayer::play() {
    player->play();
}

void MarlSoundtrackPlayer::stop() {
    player->stop();
}

void MarlSoundtrackPlayer::setVolume(double volume) {
    player->setVolume(volume);
}
