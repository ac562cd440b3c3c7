#include "MarlAudioPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>

MarlAudioPlayer::MarlAudioPlayer(QObject* parent)
    : QObject(parent), output(std::make_unique<QAudioOutput>()), player(std::make_unique<QMediaPlayer>()) {
    player->setAudioOutput(output.get());
    connect(player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) finishPlay();
    });
    connect(player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString&) {
                if (error != QMediaPlayer::NoError) finishPlay();
            });
}

MarlAudioPlayer::~MarlAudioPlayer() {
    bPlaying = false;
    player->disconnect(this);
    player->stop();
}

void MarlAudioPlayer::loadFile(const QString& path) {
    bPlaying = false;
    player->stop();
    player->setSource(QUrl::fromLocalFile(path));
}

void MarlAudioPlayer::play() {
    if (player->source().isEmpty()) return;
    bPlaying = true;
    // A file played to its end starts again from the beginning.
    if (player->mediaStatus() == QMediaPlayer::EndOfMedia) player->setPosition(0);
    player->play();
}

void MarlAudioPlayer::stop() {
    bPlaying = false;
    player->stop();
}

void MarlAudioPlayer::setVolume(double volume) {
    output->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

double MarlAudioPlayer::volume() const {
    return output->volume();
}

bool MarlAudioPlayer::isPlaying() const {
    return bPlaying;
}

void MarlAudioPlayer::finishPlay() {
    if (!bPlaying) return;
    bPlaying = false;
    emit playFinished(this);
}
