#include "SmallButton.h"

#include <QMouseEvent>
#include <QPainter>

SmallButton::SmallButton(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
}

void SmallButton::setImage(const QImage& image) {
    picture = image;
    update();
}

void SmallButton::setVisible(bool visible) {
    if (visible == isHidden()) setAlpha(kRestingAlpha);
    QWidget::setVisible(visible);
}

void SmallButton::setAlpha(double value) {
    if (alpha == value) return;
    alpha = value;
    update();
}

void SmallButton::paintEvent(QPaintEvent*) {
    if (picture.isNull() || width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    painter.setOpacity(alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled to fit the button whole, centred, like an image view.
    const QSizeF fitted = QSizeF(picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter.drawImage(target, picture);
}

void SmallButton::enterEvent(QEnterEvent*) {
    if (isEnabled()) setAlpha(kHoverAlpha);
}

void SmallButton::leaveEvent(QEvent*) {
    setAlpha(kRestingAlpha);
}

void SmallButton::mousePressEvent(QMouseEvent* event) {
    // Taken here, so the press never reaches the tile underneath.
    event->accept();
}

void SmallButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (isEnabled() && action) action(this);
}
