#include "MediaBox.h"

#include <QPainter>
#include <QPainterPath>

MediaBox::MediaBox(QWidget* parent) : QWidget(parent) {}

void MediaBox::setFillColor(const QColor& colour) {
    fill = colour;
    update();
}

void MediaBox::setBorderColor(const QColor& colour) {
    border = colour;
    update();
}

void MediaBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in, so the one-pixel line lies inside the bounds.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(path, fill);
    QPen hairline(border, 0); // cosmetic: the thinnest line the device draws
    hairline.setMiterLimit(0);
    painter.strokePath(path, hairline);
}
