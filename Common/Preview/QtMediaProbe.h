// The media probe over Qt Multimedia: a player without outputs opens the file, and the file
// opens when the player reaches LoadedMedia with a video stream.
#pragma once

#include <memory>

#include "MediaProbe.h"

class QMediaPlayer;
class QTimer;

// Lives on the main thread.
class QtMediaProbe : public MediaProbe {
public:
    // How long the player may take to answer before the file counts as refused.
    static constexpr int kAnswerLimitMs = 5000;

    explicit QtMediaProbe(int answerLimitMs = kAnswerLimitMs);
    ~QtMediaProbe() override;
    QtMediaProbe(const QtMediaProbe&) = delete;
    QtMediaProbe& operator=(const QtMediaProbe&) = delete;

    // Refused: InvalidMedia, any error, loaded without video, or no answer in the limit.
    void probe(const QString& path, Answer answer) override;

private:
    void finish(bool opens);
    void stopPlayer();

    int limitMs;
    std::unique_ptr<QMediaPlayer> player;
    std::unique_ptr<QTimer> timer;
    Answer pending;
};
