#include "ImageAndTextCell.h"

#include <cmath>

#include <QApplication>
#include <QPainter>

#include "MarlLog.h"

namespace {

constexpr char kEditLog[] = "editWithFrame - %s";
// Space the icon takes from the text: its width and a margin on each side.
constexpr int kSliceMargin = 2 * ImageAndTextCell::kImageMargin;

int halfUp(int value) {
    return int(std::ceil(value / 2.0));
}

bool hasImage(const QSize& image) {
    return !image.isEmpty();
}

} // namespace

ImageAndTextCell::ImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QRect ImageAndTextCell::imageRectForBounds(const QRect& frame, const QSize& image) {
    if (!hasImage(image)) return QRect();
    return QRect(frame.x() + kImageMargin, frame.y() + halfUp(frame.height() - image.height()), image.width(),
                 image.height());
}

QRect ImageAndTextCell::titleRectForBounds(const QRect& frame, const QSize& image) {
    if (!hasImage(image)) return frame;
    const int slice = image.width() + kImageMargin;
    return QRect(frame.x() + slice, frame.y(), frame.width() - slice, frame.height());
}

QRect ImageAndTextCell::drawnImageRect(const QRect& frame, const QSize& image) {
    if (!hasImage(image)) return QRect();
    const int bottom = frame.y() + halfUp(frame.height() + image.height()); // the image's lower edge
    return QRect(frame.x() + kImageMargin, bottom - image.height(), image.width(), image.height());
}

QRect ImageAndTextCell::drawnTextRect(const QRect& frame, const QSize& image) {
    if (!hasImage(image)) return frame;
    const int slice = image.width() + kSliceMargin;
    return QRect(frame.x() + slice, frame.y(), frame.width() - slice, frame.height());
}

QRect ImageAndTextCell::editorRect(const QRect& frame, const QSize& image) {
    const int slice = (hasImage(image) ? image.width() : 0) + kSliceMargin;
    return QRect(frame.x() + slice, frame.y(), kEditorWidth - slice, frame.height());
}

QSize ImageAndTextCell::cellSize(const QSize& standard, const QSize& image) {
    int width = standard.width() + kImageMargin;
    if (hasImage(image)) width += image.width() + kImageMargin;
    return QSize(width, standard.height());
}

QRect ImageAndTextCell::imageHitRect(const QRect& frame, const QSize& image) {
    if (!hasImage(image)) return QRect();
    return QRect(frame.x() + kSliceMargin, frame.y(), image.width(), image.height());
}

bool ImageAndTextCell::hitsContent(const QRect& frame, const QSize& image, const QPoint& point) {
    return imageHitRect(frame, image).contains(point);
}

QImage ImageAndTextCell::imageOf(const QModelIndex& index) {
    const QVariant decoration = index.data(Qt::DecorationRole);
    return decoration.typeId() == QMetaType::QImage ? decoration.value<QImage>() : QImage();
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem text = option;
    initStyleOption(&text, index);
    const QImage image = imageOf(index);
    text.features &= ~QStyleOptionViewItem::HasDecoration;
    text.icon = QIcon();
    text.decorationSize = QSize();

    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &text, painter, option.widget); // the whole row
    if (!image.isNull()) {
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->drawImage(drawnImageRect(option.rect, image.size()), image);
        painter->restore();
    }
    text.rect = drawnTextRect(option.rect, image.size());
    style->drawControl(QStyle::CE_ItemViewItem, &text, painter, option.widget);
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem text = option;
    initStyleOption(&text, index);
    text.features &= ~QStyleOptionViewItem::HasDecoration;
    text.icon = QIcon();
    text.decorationSize = QSize();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const QSize standard = style->sizeFromContents(QStyle::CT_ItemViewItem, &text, QSize(), option.widget);
    return cellSize(standard, imageOf(index).size());
}

QWidget* ImageAndTextCell::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    appLog(kEditLog, qUtf8Printable(index.data(Qt::DisplayRole).toString()));
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void ImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    editor->setGeometry(editorRect(option.rect, imageOf(index).size()));
}
