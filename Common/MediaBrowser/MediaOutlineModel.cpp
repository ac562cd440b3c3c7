#include "MediaOutlineModel.h"

#include <QFontDatabase>

#include "AppResources.h"
#include "BrowserLibraries.h"
#include "MediaLibrary.h"

MediaOutlineModel::MediaOutlineModel(BrowserLibraries& libraries_, qint64 typeFilter_, QObject* parent)
    : QAbstractItemModel(parent), libraries(libraries_), typeFilter(typeFilter_) {}

MediaFolder* MediaOutlineModel::folderAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<MediaFolder*>(index.internalPointer()) : nullptr;
}

QModelIndex MediaOutlineModel::indexOfRoot(int library) const {
    return index(library, 0);
}

void MediaOutlineModel::libraryAppended() {
    const int row = libraries.count() - 1;
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
}

void MediaOutlineModel::endLibraryReset() {
    parents.clear();
    placeholders.clear();
    endResetModel();
}

MediaFolder* MediaOutlineModel::placeholderFor(MediaFolder* folder) const {
    MediaFolderPtr& placeholder = placeholders[folder];
    if (!placeholder) placeholder = folder->library()->loadingFolder();
    return placeholder.get();
}

QModelIndex MediaOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) return QModelIndex();
    if (!parent.isValid()) {
        MediaLibrary* library = libraries.getLibrary(row);
        if (!library) return QModelIndex();
        MediaFolder* root = library->rootItem().get();
        parents.insert(root, nullptr);
        return createIndex(row, column, root);
    }
    MediaFolder* folder = folderAt(parent);
    if (onChildRequest) onChildRequest();
    MediaLibrary* library = folder->library();
    MediaFolder* child = nullptr;
    if (library->wasLoaded(*folder)) {
        child = library->childFolder(*folder, typeFilter, row).get();
    } else if (row == 0) {
        child = placeholderFor(folder);
    }
    if (!child) return QModelIndex();
    parents.insert(child, folder);
    return createIndex(row, column, child);
}

int MediaOutlineModel::rowOf(MediaFolder* folder) const {
    MediaFolder* parent = parents.value(folder);
    if (!parent) {
        for (int i = 0; i < libraries.count(); ++i)
            if (libraries.getLibrary(i)->rootItem().get() == folder) return i;
        return -1;
    }
    MediaLibrary* library = parent->library();
    if (!library->wasLoaded(*parent)) return 0; // the placeholder
    const int count = library->childFolderCount(*parent, typeFilter);
    for (int i = 0; i < count; ++i)
        if (library->childFolder(*parent, typeFilter, i).get() == folder) return i;
    return -1;
}

QModelIndex MediaOutlineModel::parent(const QModelIndex& child) const {
    MediaFolder* folder = folderAt(child);
    if (!folder) return QModelIndex();
    MediaFolder* parent = parents.value(folder);
    if (!parent) return QModelIndex();
    const int row = rowOf(parent);
    return row < 0 ? QModelIndex() : createIndex(row, 0, parent);
}

int MediaOutlineModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return libraries.count();
    if (parent.column() != 0) return 0;
    MediaFolder* folder = folderAt(parent);
    MediaLibrary* library = folder->library();
    if (library->isLoaded(*folder, true)) return library->childFolderCount(*folder, typeFilter);
    return 1;
}

int MediaOutlineModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool MediaOutlineModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return libraries.count() > 0;
    if (parent.column() != 0) return false;
    MediaFolder* folder = folderAt(parent);
    MediaLibrary* library = folder->library();
    return !library->wasLoaded(*folder) || library->childFolderCount(*folder, typeFilter) > 0;
}

QVariant MediaOutlineModel::data(const QModelIndex& index, int role) const {
    MediaFolder* folder = folderAt(index);
    if (!folder) return {};
    switch (role) {
    case Qt::DisplayRole:
        return folder->name();
    case Qt::DecorationRole:
        return folder->icon().isNull() ? QVariant() : QVariant(folder->icon());
    case Qt::FontRole:
        return outlineFont();
    default:
        return {};
    }
}

bool MediaOutlineModel::setData(const QModelIndex&, const QVariant&, int) {
    return false; // names in the outline are not edited
}

QVariant MediaOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return QString(kNameColumn);
    return {};
}

Qt::ItemFlags MediaOutlineModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QFont MediaOutlineModel::outlineFont() {
    static const QFont font = [] {
        if (auto named = AppResources::fontNamed(kFontFamily, kFontPixels)) return *named;
        QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        fallback.setPixelSize(kFontPixels);
        return fallback;
    }();
    return font;
}
