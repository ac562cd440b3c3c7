#include "VolumeControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "FlippedRect.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ViewResources.h"

namespace {

constexpr double kMinPix = 21;
constexpr double kMaxPix = 133;

} // namespace

double VolumeControl::volumeFromPoint(double x) {
    return std::clamp((x - kMinPix) / (kMaxPix - kMinPix), 0.0, 1.0);
}

VolumeControl::Layout VolumeControl::layout(double volume, const Size& background, const Size& knob,
                                            double viewHeight) {
    Layout out;
    out.kx = truncate32(kMinPix + (kMaxPix - kMinPix) * volume) - truncate32(knob.width / 2);
    out.y0 = truncate32((viewHeight - background.height) / 2);
    out.knobInTrack = {out.kx, 1, knob.width, knob.height};
    out.knobInView = {out.kx, out.y0 + 1, knob.width, knob.height};
    return out;
}

VolumeControl::VolumeControl(QWidget* parent) : QWidget(parent) {
    setup();
}

void VolumeControl::setup() {
    imgBackground = ViewResources::image(kBackgroundImage);
    imgMask = ViewResources::image(kMaskImage);
    imgKnob = ViewResources::image(kKnobImage);
    minPix_ = int(kMinPix);
    maxPix_ = int(kMaxPix);
}

void VolumeControl::paintEvent(QPaintEvent*) {
    const Size background{double(imgBackground.width()), double(imgBackground.height())};
    const Size knob{double(imgKnob.width()), double(imgKnob.height())};
    const Layout at = layout(volume_, background, knob, height());
    QPainter painter(this);
    if (!imgBackground.isNull())
        painter.drawImage(flippedQRect({0, at.y0, background.width, background.height}, height()),
                          imgBackground);
    if (imgKnob.isNull() || imgBackground.isNull()) return;

    // The knob clipped to the track's shape, off screen at the track's size.
    QImage clipped(imgBackground.size(), QImage::Format_ARGB32_Premultiplied);
    clipped.fill(Qt::transparent);
    {
        QPainter off(&clipped);
        if (!imgMask.isNull()) off.drawImage(QRectF(clipped.rect()), imgMask);
        off.setCompositionMode(QPainter::CompositionMode_SourceIn);
        off.drawImage(flippedQRect(at.knobInTrack, background.height), imgKnob);
    }
    painter.drawImage(flippedQRect(at.knobInView, height()), clipped,
                      flippedQRect(at.knobInTrack, background.height));
}

void VolumeControl::track(double x) {
    volume_ = volumeFromPoint(x);
    update();
    NotificationCenter::defaultCenter().post(notifications::kVolumeChanged, this);
}

void VolumeControl::mousePressEvent(QMouseEvent* event) {
    // Taken, so the drag and the release that follow come here.
    event->accept();
}

void VolumeControl::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) track(event->position().x());
}

void VolumeControl::mouseReleaseEvent(QMouseEvent* event) {
    track(event->position().x());
}
