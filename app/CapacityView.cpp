#include "CapacityView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "FlippedRect.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "SizeCalc.h"
#include "ViewResources.h"

namespace {

QString named(const char* pattern, const QString& state) {
    return QString(pattern).replace("%@", state);
}

} // namespace

QString CapacityView::stateName(double value, bool single) {
    if (value >= 1.0) return kChokkas;
    return single ? kSingleLayer : kDualLayer;
}

int CapacityView::remainingPercent(double value) {
    return int(truncate32((1.0 - value) * 100));
}

std::vector<CapacityView::Piece> CapacityView::pieces(double value, bool single, const ImageSize& given,
                                                      double boundsHeight) {
    const QString state = stateName(value, single);
    // A missing picture (or one of no valid size) counts as size 0.
    const auto sizeOf = [&given](const QString& name) {
        const QSizeF size = given(name);
        return QSizeF(std::max(0.0, size.width()), std::max(0.0, size.height()));
    };
    std::vector<Piece> out;
    auto place = [&](const QString& name, double x, double y) {
        const QSizeF size = sizeOf(name);
        out.push_back({name, x, y, size.width()});
        return size;
    };

    const QString icon = named(kIconImage, state);
    const QSizeF iconSize = sizeOf(icon);
    place(icon, 5, truncate32((boundsHeight - iconSize.height()) / 2) + 4);
    const QSizeF barSize = sizeOf(kBackgroundImage);
    const double bx = iconSize.width() + 10;
    const double by = truncate32((boundsHeight - barSize.height()) / 2) + 4;
    place(kBackgroundImage, bx, by);
    if (!(value > 0)) return out;

    double x = bx - 4;
    const double y = by - 3;
    const QString leftCap = named(kLeftCapImage, state), middle = named(kMiddleImage, state);
    const QString rightCap = named(kRightCapImage, state);
    const double track = barSize.width() - sizeOf(leftCap).width() - sizeOf(rightCap).width() + 8;
    double fill = value < 1.0 ? truncate32(value * track) : truncate32(track);

    x += place(leftCap, x, y).width();
    const double tile = sizeOf(middle).width();
    while (fill > 0 && tile > 0) {
        if (fill >= tile) {
            place(middle, x, y);
            x += tile;
            fill = truncate32(fill - tile);
        } else {
            out.push_back({middle, x, y, fill});
            x += fill;
            break;
        }
    }
    place(value < 1.0 ? named(kMiddleShadowImage, state) : rightCap, x, y);
    return out;
}

CapacityView::CapacityView(QWidget* parent) : QWidget(parent) {
    setToolTip(kFullTooltip);
}

void CapacityView::setCapacityValue(double value) {
    capacity_value = value;
    setToolTip(ViewResources::formatted(kTooltipFormat, remainingPercent(value)));
    update();
}

void CapacityView::setIsSingle(bool single) {
    bSingle = single;
    update();
}

void CapacityView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double h = height();
    const auto sizeOf = [](const QString& name) { return QSizeF(ViewResources::image(name).size()); };
    for (const Piece& piece : pieces(capacity_value, bSingle, sizeOf, h)) {
        const QImage picture = ViewResources::image(piece.image);
        if (picture.isNull() || !(piece.sourceWidth > 0)) continue;
        const QRectF target =
            flippedQRect({piece.x, piece.y, piece.sourceWidth, double(picture.height())}, h);
        painter.drawImage(target, picture, QRectF(0, 0, piece.sourceWidth, picture.height()));
    }
}

void CapacityView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    NotificationCenter::defaultCenter().post(notifications::kCapacityClicked, parentWidget());
}
