// The volume slider of the soundtrack card: a track picture with a knob clipped to the track's
// shape. Dragging or releasing on it sets the volume from the pointer's x and posts
// "VolumeChanged" with the slider as sender and no user info.
#pragma once

#include <QImage>
#include <QWidget>

#include "SizeCalc.h"

class VolumeControl : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kBackgroundImage = "soundtrack_volume_background.png";
    static constexpr const char* kMaskImage = "soundtrack_volume_track_mask.png";
    static constexpr const char* kKnobImage = "soundtrack_volume_knob.png";

    // ---- Pure geometry (y up) ----
    // The volume for a pointer at x: (x - 21) / 112, held to 0..1.
    static double volumeFromPoint(double x);
    struct Layout {
        double kx = 0;    // knob's left edge
        double y0 = 0;    // background's bottom edge in the control
        Rect knobInTrack; // where the knob sits in the track-sized picture
        Rect knobInView;  // where that part of the picture lands in the control
        bool operator==(const Layout&) const = default;
    };
    static Layout layout(double volume, const Size& background, const Size& knob, double viewHeight);

    explicit VolumeControl(QWidget* parent = nullptr);

    double volume() const { return volume_; }
    // Does not redraw: the card does.
    void setVolume(double volume) { volume_ = volume; }

    int minPix() const { return minPix_; }
    int maxPix() const { return maxPix_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setup();
    void track(double x);

    QImage imgBackground;
    QImage imgMask;
    QImage imgKnob;
    int minPix_ = 21;
    int maxPix_ = 133;
    double volume_ = 0;
};
