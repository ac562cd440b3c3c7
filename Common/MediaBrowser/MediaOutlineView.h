// The browser's folder outline: folders dropped on it become libraries, and a user-added folder's
// row offers to remove it.
#pragma once

#include <memory>

#include <QMenu>
#include <QStringList>
#include <QTreeView>
#include <QUrl>

class MediaBrowserController;
class MediaFolder;
class QMimeData;

class MediaOutlineView : public QTreeView {
    Q_OBJECT
public:
    static constexpr char kMenuTitle[] = "Testing";
    static constexpr char kRemoveTitle[] = "Remove Folder '%1'";

    explicit MediaOutlineView(QWidget* parent = nullptr);

    // Receives addMediaFolder and removeMediaFolder; not owned.
    void setBrowserDelegate(MediaBrowserController* controller) { delegate = controller; }

    // The answer to a drag over the outline: Link when it carries no local files, or only
    // existing directories (links to directories count); otherwise none.
    static Qt::DropAction dragOperation(const QMimeData* data);
    // The dropped URLs that are existing directories now.
    static QList<QUrl> droppedFolders(const QMimeData* data);
    // The context menu of a row: only the root of a user-added folder has one.
    static std::unique_ptr<QMenu> menuFor(const MediaFolder* folder, int row);

    // The context menu of the row at a viewport point; null when it has none.
    std::unique_ptr<QMenu> menuForEvent(const QPoint& viewportPoint);
    // Removes the user folder of that top-level row.
    void removeItem(int row);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Enter and move get the same answer.
    void answerDrag(QDragMoveEvent* event);

    MediaBrowserController* delegate = nullptr;
};
