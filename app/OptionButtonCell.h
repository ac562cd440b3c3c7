// The embossed title of the option bar's buttons: the title in black with a faint white copy one
// pixel below it, so it reads as pressed into the bar.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

class OptionButtonCell {
public:
    // The light copy: device white at this alpha.
    static constexpr double kLightAlpha = 0.12;

    // Where the two copies go for a title rectangle (Qt coordinates, y down): the top left of each
    // copy's text. The light copy lies one pixel below the dark one.
    struct TitlePlaces {
        QPointF light;
        QPointF dark;
    };
    static TitlePlaces titlePlaces(const QRectF& titleRect);

    // Draws the title embossed for that rectangle and answers the rectangle unchanged.
    static QRectF drawTitle(QPainter& painter, const QString& title, const QFont& font,
                            const QRectF& titleRect);
};
