// The outline's item delegate: the folder's icon left of its name.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

// The icon comes from the index's decoration role as a QImage, given by the folder it shows. Item
// views are y-down, like the flipped views the geometry was made for, so it applies as it stands.
class ImageAndTextCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kImageMargin = 5;
    static constexpr int kEditorWidth = 500;

    explicit ImageAndTextCell(QObject* parent = nullptr);

    // Geometry for a cell frame and an image of size w x h (no image: a null size).
    // (x + 5, y + ceil((H - h) / 2), w, h); the null rectangle without an image.
    static QRect imageRectForBounds(const QRect& frame, const QSize& image);
    // (x + w + 5, y, W - (w + 5), H); the whole frame without an image.
    static QRect titleRectForBounds(const QRect& frame, const QSize& image);
    // Where the icon is drawn: its top edge at y + ceil((H + h) / 2) - h, x at x + 5.
    static QRect drawnImageRect(const QRect& frame, const QSize& image);
    // The text's part of the frame when drawing: what is left after a slice w + 10 wide.
    static QRect drawnTextRect(const QRect& frame, const QSize& image);
    // An editor's frame: the frame made 500 wide, less a slice w + 10 (10 without an image) wide.
    static QRect editorRect(const QRect& frame, const QSize& image);
    // The standard size, 5 wider, and a further w + 5 wider with an image.
    static QSize cellSize(const QSize& standard, const QSize& image);
    // The icon's hit area: a slice w + 5 wide moved 10 to the right, w x h at the frame's top.
    static QRect imageHitRect(const QRect& frame, const QSize& image);
    static bool hitsContent(const QRect& frame, const QSize& image, const QPoint& point);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    static QImage imageOf(const QModelIndex& index);
};
