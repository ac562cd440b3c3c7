// Plays one audio file, for listening to a menu soundtrack before it is chosen.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// Lives on the thread that made it, which must run a Qt event loop (the main thread); every call
// and the playFinished signal happen there.
class MarlAudioPlayer : public QObject {
    Q_OBJECT

public:
    // The notification the application posts, with the player as object, on playFinished.
    static constexpr const char* kPlayFinished = "PlayFinished";

    explicit MarlAudioPlayer(QObject* parent = nullptr);
    ~MarlAudioPlayer() override;

    void loadFile(const QString& path);
    void play();
    void stop();
    void setVolume(double volume); // 0 to 1, held to that range
    double volume() const;
    bool isPlaying() const;

signals:
    // Told once for every play that comes to its end (or fails while playing); not after stop.
    void playFinished(MarlAudioPlayer* player);

private:
    void finishPlay();

    std::unique_ptr<QAudioOutput> output;
    std::unique_ptr<QMediaPlayer> player;
    bool bPlaying = false;
};
