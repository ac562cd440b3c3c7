#include "MediaItemModel.h"

#include <set>

#include <QFileInfo>
#include <QMimeData>

#include "MarlLog.h"
#include "createURL.h"

namespace {

constexpr const char* kColumnTitles[] = {"", "Name", "Duration"};

} // namespace

MediaItemModel::MediaItemModel(QObject* parent) : QAbstractTableModel(parent) {}

void MediaItemModel::setItemArray(const std::vector<MediaItemPtr>& replacement) {
    beginResetModel();
    items = replacement;
    endResetModel();
}

void MediaItemModel::addItems(const std::vector<MediaItemPtr>& more) {
    if (more.empty()) return;
    const int first = int(items.size());
    beginInsertRows(QModelIndex(), first, first + int(more.size()) - 1);
    items.insert(items.end(), more.begin(), more.end());
    endInsertRows();
}

MediaItemPtr MediaItemModel::itemAtIndex(int index) const {
    if (index < 0 || index >= int(items.size())) return nullptr;
    return items[size_t(index)];
}

int MediaItemModel::rowOf(const MediaItem* item) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item) return int(i);
    return -1;
}

void MediaItemModel::itemUpdated(const MediaItem* item) {
    const int row = rowOf(item);
    if (row < 0) return;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

QMimeData* MediaItemModel::mimeData(const QModelIndexList& indexes) const {
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < int(items.size())) rows.insert(index.row());
    QList<QUrl> urls;
    for (int row : rows) {
        const QString location = items[size_t(row)]->location();
        appLog(kDraggingLog, qUtf8Printable(location));
        const QUrl url = createURL(location);
        appLog(kDraggingLog, qUtf8Printable(url.toString()));
        if (QFileInfo::exists(urlPath(url))) urls << url;
    }
    if (urls.isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

QStringList MediaItemModel::mimeTypes() const {
    return {kUriListType};
}

Qt::DropActions MediaItemModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::LinkAction;
}

int MediaItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items.size());
}

int MediaItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MediaItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(items.size())) return {};
    const MediaItem& item = *items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == NameColumn) return item.display_name();
        if (index.column() == DurationColumn) return item.duration_long();
        return {};
    case Qt::DecorationRole:
        return index.column() == IconColumn ? QVariant(item.small_icon()) : QVariant();
    case Qt::ToolTipRole:
        return item.name();
    case DisplayNameRole:
        return item.display_name();
    case NameRole:
        return item.name();
    case SmallIconRole:
        return item.small_icon();
    case IconRole:
        return item.icon().isNull() ? QVariant() : QVariant(item.icon());
    case DurationLongRole:
        return item.duration_long();
    case DurationShortRole:
        return item.duration_short();
    case ItemRole:
        return QVariant::fromValue(static_cast<void*>(const_cast<MediaItem*>(&item)));
    default:
        return {};
    }
}

QVariant MediaItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString(kColumnTitles[section]);
    return {};
}

Qt::ItemFlags MediaItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}
