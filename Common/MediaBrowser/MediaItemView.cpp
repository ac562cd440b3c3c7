#include "MediaItemView.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "MarlLog.h"
#include "MediaImageView.h"
#include "MediaItemModel.h"

namespace {

constexpr int kPadding = 6;
constexpr int kTextLines = 2;

} // namespace

MediaItemView::MediaItemView(const MediaImageView& images_, QObject* parent)
    : QStyledItemDelegate(parent), images(images_) {}

QSize MediaItemView::cellSize(int gridWidth) {
    const int columns = std::max(1, gridWidth / kMinimumSize.width());
    const int width = std::clamp(gridWidth / columns, kMinimumSize.width(), kMaximumSize.width());
    const int height = width * kMinimumSize.height() / kMinimumSize.width();
    return QSize(width, height);
}

void MediaItemView::setSelected(bool) const {
    appLog("%s", kSelectionLog);
}

void MediaItemView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect.adjusted(2, 2, -2, -2);
    if (option.state & QStyle::State_Selected) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(cell), 6, 6);
        QColor fill = option.palette.color(QPalette::Highlight);
        fill.setAlpha(150);
        painter->fillPath(highlight, fill);
    }
    const QFontMetrics metrics(option.font);
    const int textHeight = kTextLines * metrics.height();
    const QRect pictureArea = cell.adjusted(kPadding, kPadding, -kPadding, -kPadding - textHeight);

    const auto* item = static_cast<const MediaItem*>(index.data(MediaItemModel::ItemRole).value<void*>());
    QImage picture = item ? images.image(item) : QImage();
    if (picture.isNull()) picture = index.data(MediaItemModel::SmallIconRole).value<QImage>();
    if (!picture.isNull()) {
        const QSize fitted = picture.size().scaled(pictureArea.size(), Qt::KeepAspectRatio);
        const QSize shown = picture.width() <= 32 ? picture.size() : fitted; // small icons stay small
        const QRect target(pictureArea.x() + (pictureArea.width() - shown.width()) / 2,
                           pictureArea.y() + (pictureArea.height() - shown.height()) / 2, shown.width(),
                           shown.height());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, picture);
    }

    const QColor text = option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                   : QPalette::Text);
    painter->setPen(text);
    painter->setFont(option.font);
    const QRect nameLine(cell.x() + kPadding, pictureArea.bottom() + 1, cell.width() - 2 * kPadding,
                         metrics.height());
    painter->drawText(nameLine, Qt::AlignHCenter | Qt::AlignVCenter,
                      metrics.elidedText(index.data(MediaItemModel::DisplayNameRole).toString(),
                                         Qt::ElideMiddle, nameLine.width()));
    QFont small = option.font;
    if (small.pixelSize() > 0)
        small.setPixelSize(std::max(8, small.pixelSize() * 85 / 100));
    else
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    painter->setFont(small);
    painter->drawText(nameLine.translated(0, metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                      index.data(MediaItemModel::DurationShortRole).toString());
    painter->restore();
}

QSize MediaItemView::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return currentSize;
}
