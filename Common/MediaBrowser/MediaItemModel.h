// The shown items of the browser (`itemArray`) as a Qt item model, for the item list and the grid:
// columns icon, name and duration, and a role for each item key.
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QUrl>

#include "MediaItem.h"

class MediaItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IconColumn, NameColumn, DurationColumn, ColumnCount };
    // The item keys the views show.
    enum Role {
        DisplayNameRole = Qt::UserRole + 1,
        NameRole,
        SmallIconRole,
        IconRole,
        DurationLongRole,
        DurationShortRole,
        ItemRole, // the MediaItem*, for the views' own use
    };
    static constexpr char kDraggingLog[] = "Dragging - %s";
    static constexpr char kUriListType[] = "text/uri-list";

    explicit MediaItemModel(QObject* parent = nullptr);

    const std::vector<MediaItemPtr>& itemArray() const { return items; }
    // Replaces the whole list (a reset, which also clears the views' selection).
    void setItemArray(const std::vector<MediaItemPtr>& replacement);
    // Appends, as inserted rows.
    void addItems(const std::vector<MediaItemPtr>& more);
    // The entry at index, or null outside the list.
    MediaItemPtr itemAtIndex(int index) const;
    // The row of an item, or -1 when it is not listed.
    int rowOf(const MediaItem* item) const;
    // Tells the views that an item's duration or icon changed; nothing for an item not listed.
    void itemUpdated(const MediaItem* item);

    // The file URLs of the rows, in ascending order, that still name an existing file; each
    // logged. Null (no drag) when none is left.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDragActions() const override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<MediaItemPtr> items;
};
