#include "InsertView.h"

#include <QPainter>

#include "ViewResources.h"

InsertView::InsertView(QWidget* parent) : QWidget(parent) {}

void InsertView::paintEvent(QPaintEvent*) {
    const QImage picture = ViewResources::image(kImageName);
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.setOpacity(kOpacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), picture);
}
