#include "MediaOutlineView.h"

#include <exception>

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>

#include "MediaBrowserController.h"
#include "MediaFolder.h"
#include "MediaOutlineModel.h"

namespace {

constexpr char kRowProperty[] = "row";

} // namespace

MediaOutlineView::MediaOutlineView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

Qt::DropAction MediaOutlineView::dragOperation(const QMimeData* data) {
    if (!data) return Qt::LinkAction;
    QStringList files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    for (const QString& file : files)
        if (!QFileInfo(file).isDir()) return Qt::IgnoreAction;
    return Qt::LinkAction;
}

QList<QUrl> MediaOutlineView::droppedFolders(const QMimeData* data) {
    QList<QUrl> folders;
    if (!data) return folders;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
            folders << QUrl::fromLocalFile(url.toLocalFile());
    return folders;
}

std::unique_ptr<QMenu> MediaOutlineView::menuFor(const MediaFolder* folder, int row) {
    if (!folder || !folder->canRemove()) return nullptr;
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(kMenuTitle);
    QAction* remove = menu->addAction(QString(kRemoveTitle).arg(folder->name()));
    remove->setProperty(kRowProperty, row);
    return menu;
}

std::unique_ptr<QMenu> MediaOutlineView::menuForEvent(const QPoint& viewportPoint) {
    const QModelIndex index = indexAt(viewportPoint);
    auto* outline = qobject_cast<MediaOutlineModel*>(model());
    if (!index.isValid() || !outline) return nullptr;
    std::unique_ptr<QMenu> menu = menuFor(outline->folderAt(index), index.row());
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
        connect(action, &QAction::triggered, this,
                [this, action] { removeItem(action->property(kRowProperty).toInt()); });
    return menu;
}

void MediaOutlineView::removeItem(int row) {
    auto* outline = qobject_cast<MediaOutlineModel*>(model());
    if (!outline || !delegate) return;
    try {
        MediaFolder* folder = outline->folderAt(outline->index(row, 0));
        if (folder) delegate->removeMediaFolder(QUrl::fromLocalFile(folder->location()));
    } catch (const std::exception&) {
        // A folder that cannot be removed stays.
    }
}

void MediaOutlineView::answerDrag(QDragMoveEvent* event) {
    const Qt::DropAction action = dragOperation(event->mimeData());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void MediaOutlineView::dragEnterEvent(QDragEnterEvent* event) {
    answerDrag(event);
}

void MediaOutlineView::dragMoveEvent(QDragMoveEvent* event) {
    answerDrag(event);
}

void MediaOutlineView::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
}

void MediaOutlineView::dropEvent(QDropEvent* event) {
    if (dragOperation(event->mimeData()) == Qt::IgnoreAction) {
        event->ignore(); // a drop with anything but folders is refused
        return;
    }
    if (delegate)
        for (const QUrl& folder : droppedFolders(event->mimeData()))
            delegate->addMediaFolder(folder);
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void MediaOutlineView::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = menuForEvent(event->pos()); // item views get it in viewport coordinates
    if (menu) menu->exec(event->globalPos());
}
