#include "MediaBrowserController.h"

#include <algorithm>

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QTreeView>

#include "BrowserPropertyThread.h"
#include "ImageAndTextCell.h"
#include "MarlLog.h"
#include "MediaItemModel.h"
#include "MediaLibrary.h"
#include "MediaOutlineModel.h"
#include "NotificationNames.h"
#include "Settings.h"
#include "createURL.h"

namespace {

QString describeRows(const QModelIndexList& rows) {
    QStringList numbers;
    for (const QModelIndex& index : rows)
        numbers << QString::number(index.row());
    return "[" + numbers.join(", ") + "]";
}

} // namespace

MediaBrowserController::MediaBrowserController(const BrowserRoots& roots, Settings& settings,
                                               const BrowserPropertySourceFactory& sources, QObject* parent)
    : QObject(parent), libraries_(roots, settings), typeFilter_(MediaTypeMovies),
      propertyThread(std::make_unique<BrowserPropertyThread>(sources)),
      outline(std::make_unique<MediaOutlineModel>(libraries_, typeFilter_)),
      items(std::make_unique<MediaItemModel>()),
      selection(std::make_unique<QItemSelectionModel>(items.get())) {
    outline->onChildRequest = [this] { logSelections(); };
    connect(selection.get(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    feeder.setInterval(kFeedIntervalMs);
    connect(&feeder, &QTimer::timeout, this, &MediaBrowserController::step);
    updates = NotificationCenter::defaultCenter().addObserver(
        notifications::kBrowserPropertyFinished, nullptr,
        [this](const Notification& n) { items->itemUpdated(static_cast<const MediaItem*>(n.sender)); });
}

MediaBrowserController::~MediaBrowserController() {
    updates.reset();
    feeder.stop();
    // Views that outlive the controller let go of its models first.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(groupList.data()), itemBrowserList.data(), itemBrowserThumb.data()})
        if (view) view->setModel(nullptr);
    propertyThread.reset(); // joins the workers; results not delivered are dropped
}

void MediaBrowserController::setViews(QTreeView* outlineView, QAbstractItemView* list,
                                      QAbstractItemView* grid, QAbstractButton* video, QAbstractButton* audio,
                                      QAbstractButton* image) {
    groupList = outlineView;
    itemBrowserList = list;
    itemBrowserThumb = grid;
    btnVideo = video;
    btnAudio = audio;
    btnImage = image;

    if (outlineView) {
        outlineView->setModel(outline.get());
        outlineView->setItemDelegate(new ImageAndTextCell(outlineView));
        outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
        outlineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, outlineView] { outlineViewSelectionDidChange(outlineView); });
    }
    for (QAbstractItemView* view : {list, grid}) {
        if (!view) continue;
        view->setModel(items.get());
        QItemSelectionModel* own = view->selectionModel();
        view->setSelectionModel(selection.get());
        if (own != selection.get()) delete own;
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    if (list) {
        list->setDragEnabled(true);
        list->setDragDropMode(QAbstractItemView::DragOnly);
    }
    for (QAbstractButton* button : {video, audio, image})
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, button] { filterButton(button); });
    filterButton(nullptr);
}

void MediaBrowserController::setEnabled(bool enabled) {
    if (groupList) groupList->setEnabled(enabled);
    if (itemBrowserList) itemBrowserList->setEnabled(enabled);
    if (itemBrowserThumb)
        itemBrowserThumb->setSelectionMode(enabled ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::NoSelection);
    for (QAbstractButton* button : {btnVideo.data(), btnImage.data(), btnAudio.data()})
        if (button) button->setEnabled(enabled);
}

QStringList MediaBrowserController::selectedItems() const {
    QList<int> rows;
    for (const QModelIndex& index : selection->selectedRows())
        if (index.row() < int(items->itemArray().size())) rows << index.row();
    std::sort(rows.begin(), rows.end());
    QStringList paths;
    for (int row : rows)
        paths << urlPath(createURL(items->itemArray()[size_t(row)]->location()));
    return paths;
}

MediaItemPtr MediaBrowserController::itemAtIndex(int index) const {
    return items->itemAtIndex(index);
}

MediaLibrary* MediaBrowserController::getLibrary(int index) const {
    return libraries_.getLibrary(index);
}

const std::vector<MediaItemPtr>& MediaBrowserController::itemArray() const {
    return items->itemArray();
}

void MediaBrowserController::addItems(const std::vector<MediaItemPtr>& more) {
    items->addItems(more);
}

void MediaBrowserController::setItemArray(const std::vector<MediaItemPtr>& replacement) {
    selection->clear();
    items->setItemArray(replacement);
    selectionChanged();
}

int MediaBrowserController::waitingPropertyJobs() const {
    return propertyThread->waitingJobs();
}

void MediaBrowserController::addMediaFolder(const QUrl& folder) {
    if (libraries_.addMediaFolder(folder)) outline->libraryAppended();
}

void MediaBrowserController::removeMediaFolder(const QUrl& folder) {
    outline->beginLibraryReset();
    std::unique_ptr<MediaLibrary> removed = libraries_.removeMediaFolder(folder);
    outline->endLibraryReset();
    if (groupList && groupList->selectionModel()) groupList->selectionModel()->clear();
    outlineViewSelectionDidChange(nullptr);
    // `removed` goes here, after the outline has let go of its folders.
}

void MediaBrowserController::filterButton(QObject*) {
    // The browser shows movies only: whatever was pressed, the buttons show the one filter.
    const std::pair<QAbstractButton*, qint64> buttons[] = {
        {btnVideo, MediaTypeMovies}, {btnAudio, MediaTypeMusic}, {btnImage, MediaTypeImages}};
    for (auto [button, type] : buttons)
        if (button) button->setChecked(button->isCheckable() && (typeFilter_ & type));
}

void MediaBrowserController::outlineViewSelectionDidChange(QTreeView* outlineView) {
    if (!outlineView) {
        collectionItems = std::vector<MediaItemPtr>();
        appLog(kNoOutlineLog, "(null)");
        return;
    }
    const QModelIndexList rows = outlineView->selectionModel()->selectedRows();
    MediaFolder* folder = rows.isEmpty() ? nullptr : outline->folderAt(rows.first());
    std::optional<std::vector<MediaItemPtr>> listing;
    if (folder && folder->library()) listing = folder->library()->childItems(*folder, typeFilter_);
    if (!feeder.isActive()) startFeeder();
    if (listing) collectionItems = std::move(listing);
    appLog(kFolderLog, folder ? qUtf8Printable(folder->name()) : "(null)");
}

void MediaBrowserController::startFeeder() {
    setItemArray({});
    feeder.start();
}

void MediaBrowserController::step() {
    for (;;) {
        bool isNew = false;
        if (collectionItems) {
            current = std::move(collectionItems);
            collectionItems.reset();
            isNew = true;
        }
        if (!current) return;
        if (isNew) {
            propertyThread->processItems(*current, true);
            setItemArray({});
            position = 0;
            return;
        }
        if (position < current->size()) {
            const size_t end = std::min(current->size(), position + kFeedBatch);
            addItems(std::vector<MediaItemPtr>(current->begin() + ptrdiff_t(position),
                                               current->begin() + ptrdiff_t(end)));
            position += kFeedBatch;
            return;
        }
        current.reset(); // shown whole: look for a newer listing at once
    }
}

void MediaBrowserController::selectionChanged() {
    const auto& shown = items->itemArray();
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->setBSelected(selection->isRowSelected(int(i), QModelIndex()));
}

void MediaBrowserController::logSelections() const {
    const QModelIndexList selected = selection->selectedRows();
    if (!selected.isEmpty())
        appLog(kSelectionIndexLog, static_cast<unsigned long>(selected.size()),
               qUtf8Printable(describeRows(selected)));
    if (itemBrowserThumb && itemBrowserThumb->selectionModel()) {
        const QModelIndexList grid = itemBrowserThumb->selectionModel()->selectedRows();
        if (!grid.isEmpty())
            appLog(kGridSelectionIndexLog, static_cast<unsigned long>(grid.size()),
                   qUtf8Printable(describeRows(grid)));
    }
}
