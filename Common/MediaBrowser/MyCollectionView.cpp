#include "MyCollectionView.h"

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "MarlLog.h"
#include "MediaBrowserController.h"
#include "MediaBrowserView.h"
#include "MediaItemView.h"
#include "createURL.h"

MyCollectionView::MyCollectionView(MediaBrowserController& controller_, const MediaImageView& images,
                                   QWidget* parent)
    : QListView(parent), controller(controller_), cells(new MediaItemView(images, this)) {
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionRectVisible(true);
    setItemDelegate(cells);
    setGridSize(MediaItemView::kMinimumSize);
}

int MyCollectionView::selectedIndexFromPoint(const QPoint& viewportPoint) const {
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid() || index.row() >= int(controller.itemArray().size())) return -1;
    return index.row();
}

std::vector<int> MyCollectionView::clickSelection(const std::vector<int>& selected, int hit,
                                                  Qt::KeyboardModifiers modifiers) {
    if (hit < 0) return selected;
    if (modifiers != Qt::ControlModifier) return {hit};
    std::vector<int> rows = selected;
    if (std::find(rows.begin(), rows.end(), hit) == rows.end()) rows.push_back(hit);
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> MyCollectionView::draggedRows(int hit, const std::vector<int>& selected) {
    if (hit < 0) return {};
    if (std::find(selected.begin(), selected.end(), hit) == selected.end()) return {hit};
    std::vector<int> rows = selected;
    std::sort(rows.begin(), rows.end());
    return rows;
}

QSize MyCollectionView::dragImageSize(int count) {
    return QSize(12 * count + 84, 6 * count + 48);
}

QRect MyCollectionView::dragIconRect(int index, int count) {
    const int height = dragImageSize(count).height();
    const int yUp = 6 * count - 6 - 6 * index; // from the picture's bottom
    return QRect(QPoint(12 * index, height - yUp - kDragIconSize.height()), kDragIconSize);
}

QImage MyCollectionView::dragImage(const std::vector<QImage>& icons) {
    const int count = int(icons.size());
    QImage picture(dragImageSize(count), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < count; ++i) // later ones on top
        if (!icons[size_t(i)].isNull()) painter.drawImage(dragIconRect(i, count), icons[size_t(i)]);
    return picture;
}

QPoint MyCollectionView::dragHotSpot(const QSize& imageSize) {
    return QPoint(imageSize.width() / 2, imageSize.height() / 2);
}

QMimeData* MyCollectionView::dragData(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

std::vector<int> MyCollectionView::selectedRows() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MyCollectionView::pressed(QMouseEvent* event, bool secondClick) {
    doubleClick = secondClick;
    pressPoint = event->position().toPoint();
    bDrag = selectedIndexFromPoint(pressPoint) >= 0;
    backgroundPress = !bDrag;
    if (backgroundPress) {
        appLog("%s", kMouseDownLog);
        QListView::mousePressEvent(event);
    }
    // A press on an item changes nothing yet: the selection follows on release.
}

void MyCollectionView::mousePressEvent(QMouseEvent* event) {
    pressed(event, false);
}

void MyCollectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    pressed(event, true);
}

void MyCollectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (backgroundPress) QListView::mouseReleaseEvent(event);
    const int hit = selectedIndexFromPoint(event->position().toPoint());
    if (hit >= 0 && selectionMode() != QAbstractItemView::NoSelection && selectionModel()) {
        const std::vector<int> rows = clickSelection(selectedRows(), hit, event->modifiers());
        QItemSelection selection;
        for (int row : rows)
            selection.select(model()->index(row, 0), model()->index(row, model()->columnCount() - 1));
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        selectionModel()->setCurrentIndex(model()->index(hit, 0), QItemSelectionModel::NoUpdate);
    }
    if (doubleClick) MediaBrowserView::postDoubleClick(this);
    doubleClick = false;
    backgroundPress = false;
}

void MyCollectionView::mouseMoveEvent(QMouseEvent* event) {
    if (!bDrag) {
        QListView::mouseMoveEvent(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    bDrag = false; // one drag per press
    startFileDrag(selectedIndexFromPoint(event->position().toPoint()));
}

void MyCollectionView::startFileDrag(int hit) {
    const std::vector<int> rows = draggedRows(hit, selectedRows());
    if (rows.empty()) return;
    QStringList paths;
    std::vector<QImage> icons;
    for (int row : rows) {
        const MediaItemPtr item = controller.itemAtIndex(row);
        if (!item) continue;
        paths << urlPath(createURL(item->location()));
        icons.push_back(item->icon().isNull() ? item->small_icon() : item->icon());
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(paths));
    const QImage picture = dragImage(icons);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(dragHotSpot(picture.size()));
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

void MyCollectionView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    const QSize cell = MediaItemView::cellSize(viewport()->width());
    cells->currentSize = cell;
    setGridSize(cell);
}
