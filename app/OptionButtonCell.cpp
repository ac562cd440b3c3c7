#include "OptionButtonCell.h"

#include <QColor>
#include <QPainter>

#include <cmath>

OptionButtonCell::TitlePlaces OptionButtonCell::titlePlaces(const QRectF& titleRect) {
    const double x = std::trunc(titleRect.x() + 7);
    const double y = titleRect.y() + 10;
    return {{x, y + 1}, {x, y}};
}

QRectF OptionButtonCell::drawTitle(QPainter& painter, const QString& title, const QFont& font,
                                   const QRectF& titleRect) {
    const TitlePlaces places = titlePlaces(titleRect);
    painter.save();
    painter.setFont(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    // Unbounded boxes: the text is placed by its top left, never wrapped or clipped here.
    constexpr double kRoom = 1e5;
    painter.setPen(QColor::fromRgbF(1, 1, 1, float(kLightAlpha)));
    painter.drawText(QRectF(places.light, QSizeF(kRoom, kRoom)), flags, title);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(places.dark, QSizeF(kRoom, kRoom)), flags, title);
    painter.restore();
    return titleRect;
}
