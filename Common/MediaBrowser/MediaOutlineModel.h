// The browser's folder outline as a Qt item model: the libraries' root folders at the top, each
// folder's subfolders of the filtered types below it, and a "Loading..." placeholder under a folder
// whose subfolders its library has not listed yet.
#pragma once

#include <functional>

#include <QAbstractItemModel>
#include <QFont>
#include <QHash>

#include "MediaFolder.h"

class BrowserLibraries;

// Rows point at MediaFolder objects that their libraries own. The model keeps the placeholder of
// each unloaded folder itself, so an index to it stays valid. Edits are dropped.
class MediaOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr char kNameColumn[] = "name";
    static constexpr int kFontPixels = 12;
    static constexpr char kFontFamily[] = "Lucida Grande";

    // `libraries` is not owned and outlives the model; typeFilter is the mask of shown folders.
    MediaOutlineModel(BrowserLibraries& libraries, qint64 typeFilter, QObject* parent = nullptr);

    MediaFolder* folderAt(const QModelIndex& index) const;
    QModelIndex indexOfRoot(int library) const;

    // Around changes of the library list.
    void libraryAppended();
    void beginLibraryReset() { beginResetModel(); }
    void endLibraryReset();

    // Called at every child request, for the log lines that report the item selection.
    std::function<void()> onChildRequest;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The outline's font: 12 pixels of "Lucida Grande" or what fontconfig offers for it.
    static QFont outlineFont();

private:
    MediaFolder* placeholderFor(MediaFolder* folder) const;
    int rowOf(MediaFolder* folder) const;

    BrowserLibraries& libraries;
    const qint64 typeFilter;
    // Where each folder handed out sits: its parent (null at the top).
    mutable QHash<const MediaFolder*, MediaFolder*> parents;
    mutable QHash<const MediaFolder*, MediaFolderPtr> placeholders;
};
