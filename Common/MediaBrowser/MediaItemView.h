// A cell of the browser's thumbnail grid: the item's unframed picture with its name and duration
// below, drawn as the grid's item delegate.
#pragma once

#include <QSize>
#include <QStyledItemDelegate>

class MediaImageView;

class MediaItemView : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{144, 121};
    static constexpr QSize kMaximumSize{288, 242};
    static constexpr char kSelectionLog[] = "Selection";

    // `images` gives the pictures; not owned, it outlives the delegate.
    explicit MediaItemView(const MediaImageView& images, QObject* parent = nullptr);

    // The cell size for a grid of that width: as many columns as fit at the smallest size, each
    // then as wide as the columns share, held between the smallest and the largest size, at the
    // smallest size's aspect.
    static QSize cellSize(int gridWidth);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The grid's selection calls this; it only logs.
    void setSelected(bool selected) const;

private:
    const MediaImageView& images;
    mutable QSize currentSize = kMinimumSize;
    friend class MyCollectionView;
};
