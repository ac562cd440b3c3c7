#include "MediaItemsView.h"

#include <QPainter>

#include "BrowserTheme.h"

MediaItemsView::MediaItemsView(QWidget* parent) : QWidget(parent) {}

void MediaItemsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The stroke is centred on the bounds, so half of it shows inside.
    painter.setPen(QPen(BrowserTheme::colour(BrowserTheme::kBorder), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()));
}
