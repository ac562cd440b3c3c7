#include "OptionButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "OptionButtonCell.h"

OptionButton::OptionButton(QWidget* parent) : QPushButton(parent) {}

OptionButton::OptionButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {}

QRect OptionButton::iconRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (icon().isNull()) return {contents.topLeft(), QSize(0, contents.height())};
    const QSize size = iconSize();
    return {contents.x(), contents.y() + (contents.height() - size.height()) / 2, size.width(),
            size.height()};
}

QRectF OptionButton::titleRect() const {
    const QRect picture = iconRect();
    return QRectF(picture.right() + 1, 0, width() - picture.right() - 1, height());
}

void OptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    if (!icon().isNull()) {
        const QRect picture = iconRect();
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QIcon::State state = isChecked() ? QIcon::On : QIcon::Off;
        icon().paint(&painter, picture, Qt::AlignCenter, mode, state);
    }
    OptionButtonCell::drawTitle(painter, text(), font(), titleRect());
}
