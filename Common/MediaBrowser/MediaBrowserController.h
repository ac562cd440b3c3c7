// The logic of the media browser panel: the libraries and their folder outline, the items of the
// selected folder, filled into the item list and the grid a few at a time, their properties from
// the workers, the selection the document asks for, drags out of the list, user folders.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "BrowserLibraries.h"
#include "BrowserPropertySource.h"
#include "BrowserRoots.h"
#include "MediaItem.h"
#include "NotificationCenter.h"

class BrowserPropertyThread;
class MediaItemModel;
class MediaLibrary;
class MediaOutlineModel;
class QAbstractButton;
class QAbstractItemView;
class QItemSelection;
class QItemSelectionModel;
class QTreeView;
class Settings;

// Main thread only. The feeder is a 0.1 s timer on the main thread whose every tick is one step()
// of the schedule below; it stops before the workers are joined, when the controller goes.
class MediaBrowserController : public QObject {
    Q_OBJECT
public:
    static constexpr int kFeedBatch = 15;
    static constexpr int kFeedIntervalMs = 100;
    static constexpr char kFolderLog[] = "Folder = %s";
    static constexpr char kNoOutlineLog[] = "??? - %s";
    static constexpr char kSelectionIndexLog[] =
        "Selection Index Found %lu %s ********************************************";
    static constexpr char kGridSelectionIndexLog[] =
        "Selection Indexx Found %lu %s ********************************************";

    // Builds the library list, starts the property workers (one source each from the factory) and
    // observes "BrowserPropertyFinished". `settings` is not owned and outlives the controller.
    MediaBrowserController(const BrowserRoots& roots, Settings& settings,
                           const BrowserPropertySourceFactory& sources, QObject* parent = nullptr);
    ~MediaBrowserController() override;

    // The views it drives (not owned): the folder outline, the item list and the grid, which share
    // one item model and one selection, and the three filter buttons. Any may be null.
    void setViews(QTreeView* outline, QAbstractItemView* list, QAbstractItemView* grid,
                  QAbstractButton* btnVideo, QAbstractButton* btnAudio, QAbstractButton* btnImage);

    void setEnabled(bool enabled);
    // The paths of the selected items, in ascending order.
    QStringList selectedItems() const;
    MediaItemPtr itemAtIndex(int index) const;
    MediaLibrary* getLibrary(int index) const;
    const std::vector<MediaItemPtr>& itemArray() const;
    void addItems(const std::vector<MediaItemPtr>& items);
    void setItemArray(const std::vector<MediaItemPtr>& items);
    qint64 typeFilter() const { return typeFilter_; }

    void addMediaFolder(const QUrl& folder);
    void removeMediaFolder(const QUrl& folder);

    // The action of the filter buttons: the browser shows movies only, so nothing changes.
    void filterButton(QObject* sender);

    // The folder selection changed: lists the selected folder of the outline, or with no outline
    // (after a removal) empties the shown items.
    void outlineViewSelectionDidChange(QTreeView* outline);

    // One step of the feeder: a new listing goes to the workers and empties the views; then each
    // step shows the next 15 items; a listing fully shown is dropped.
    void step();
    bool feederStarted() const { return feeder.isActive(); }

    MediaOutlineModel* outlineModel() const { return outline.get(); }
    MediaItemModel* itemModel() const { return items.get(); }
    QItemSelectionModel* itemSelection() const { return selection.get(); }
    BrowserLibraries& libraries() { return libraries_; }
    int waitingPropertyJobs() const;

private:
    void startFeeder();
    void selectionChanged();
    void logSelections() const;

    BrowserLibraries libraries_;
    const qint64 typeFilter_;
    std::unique_ptr<BrowserPropertyThread> propertyThread;
    std::unique_ptr<MediaOutlineModel> outline;
    std::unique_ptr<MediaItemModel> items;
    std::unique_ptr<QItemSelectionModel> selection;

    QPointer<QTreeView> groupList;
    QPointer<QAbstractItemView> itemBrowserList;
    QPointer<QAbstractItemView> itemBrowserThumb;
    QPointer<QAbstractButton> btnVideo, btnAudio, btnImage;

    // The latest listing not yet taken by the feeder; none when nothing new was selected.
    std::optional<std::vector<MediaItemPtr>> collectionItems;
    // The feeder's listing being shown and how far.
    std::optional<std::vector<MediaItemPtr>> current;
    size_t position = 0;
    QTimer feeder;

    NotificationCenter::Token updates;
};
