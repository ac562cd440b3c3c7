#include "QtMediaProbe.h"

#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include "MediaBackend.h"

QtMediaProbe::QtMediaProbe(int answerLimitMs) : limitMs(answerLimitMs) {
    chooseMediaBackend();
}

QtMediaProbe::~QtMediaProbe() {
    pending = nullptr;
    stopPlayer();
}

void QtMediaProbe::stopPlayer() {
    // Possibly inside one of their own signals: each goes once the event loop is back.
    if (timer) {
        timer->stop();
        timer->disconnect();
        timer.release()->deleteLater();
    }
    if (player) {
        player->disconnect();
        player->stop();
        player.release()->deleteLater();
    }
}

void QtMediaProbe::probe(const QString& path, Answer answer) {
    stopPlayer();
    pending = std::move(answer);
    player = std::make_unique<QMediaPlayer>();
    QMediaPlayer* watched = player.get();
    QObject::connect(watched, &QMediaPlayer::mediaStatusChanged, watched,
                     [this, watched](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::LoadedMedia) finish(watched->hasVideo());
                         if (status == QMediaPlayer::InvalidMedia) finish(false);
                     });
    QObject::connect(watched, &QMediaPlayer::errorOccurred, watched,
                     [this](QMediaPlayer::Error error, const QString&) {
                         if (error != QMediaPlayer::NoError) finish(false);
                     });
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, watched, [this] { finish(false); });
    timer->start(limitMs);
    player->setSource(QUrl::fromLocalFile(path));
}

void QtMediaProbe::finish(bool opens) {
    Answer answer = std::move(pending);
    pending = nullptr;
    stopPlayer();
    if (answer) answer(opens);
}
