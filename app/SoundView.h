// The soundtrack card of the option popup: the menu soundtrack's cover, title and artist, a remove
// button, the volume slider, and a play/stop preview when the cover is clicked.
//
// The document gives it the soundtrack and volume before each showing (setSoundtrack, setVolume)
// and reads back `name` and `icon` for the option bar. Taking the card out of its parent (the
// popup's close: setParent(nullptr)) stops the preview and posts "VolumeChanged" with the card as
// sender and the slider's value under "volume".
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

#include "NotificationCenter.h"
#include "SizeCalc.h"
#include "SoundtrackPlayer.h"

class QLabel;
class QPushButton;
class VolumeControl;

class SoundView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kNoSoundtrack = "No Soundtrack";
    static constexpr const char* kEmptyCoverImage = "soundtrack_cover_empty.png";
    static constexpr const char* kCoverMaskImage = "soundtrack_cover_mask.png";
    static constexpr const char* kCoverBorderImage = "soundtrack_cover_border.png";
    static constexpr const char* kPlayImage = "soundtrack_play.png";
    static constexpr const char* kStopImage = "soundtrack_stop.png";
    static constexpr const char* kRemoveTitle = "Remove";
    static constexpr const char* kFoundDetailsLog = "MusicNaming:: Found Details in File %s";
    static constexpr const char* kMouseExitedLog = "Mouse Exited";
    static constexpr int kSymbolSide = 30;
    static constexpr int kArtworkSide = 128;

    // The play or stop symbol over an artwork area (both y up): 30 x 30, centred by truncation.
    static Rect symbolRect(const Rect& artworkFrame);
    // The cover composition: the source seen through the cover mask, under the cover border.
    static QImage fancifyImage(const QImage& source);

    // `player` plays the previews (the converter framework's when none is given).
    explicit SoundView(QWidget* parent = nullptr, std::unique_ptr<SoundtrackPlayer> player = nullptr);
    ~SoundView() override;

    // Loads the soundtrack (an empty path for none): cover, title and artist, and the player.
    void setSoundtrack(const QString& path);
    QString soundtrackPath() const { return soundtrack; }
    // Slider and player volume, 0 to 1.
    void setVolume(double volume);
    double volume() const;
    // The title shown, or "No Soundtrack" without a soundtrack.
    QString name() const;
    // The composed cover.
    QImage icon() const { return artwork; }
    QString artist() const;

    bool showsStop() const { return bShowStop; }
    bool showsPlay() const { return bShowPlay; }

    // The nib's outlets, for the popup's set-up and for tests.
    QLabel* txtTitle = nullptr;
    QLabel* txtArtist = nullptr;
    VolumeControl* volumeControl = nullptr;
    QPushButton* btnRemove = nullptr;
    QWidget* image = nullptr; // the artwork area

signals:
    // The remove button: the document's removeSound.
    void removeSound();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage coverFor(const QString& path) const;
    void readNaming(const QString& path);
    void playFinished();
    void takenOut();

    QString soundtrack;
    QImage artwork;
    std::unique_ptr<SoundtrackPlayer> player;
    bool bShowStop = false;
    bool bShowPlay = false;
    bool bHadParent = false;
    NotificationCenter::Token playFinishedToken;
    NotificationCenter::Token volumeToken;
};
