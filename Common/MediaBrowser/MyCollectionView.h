// The browser's thumbnail grid: a press on an item selects on release (Control adds), a double
// click tells the document, and a drag from an item carries the files with a stacked picture.
#pragma once

#include <vector>

#include <QImage>
#include <QListView>
#include <QPoint>
#include <QRect>
#include <QSize>

class MediaBrowserController;
class MediaImageView;
class MediaItemView;
class QMimeData;

class MyCollectionView : public QListView {
    Q_OBJECT
public:
    static constexpr char kMouseDownLog[] = "Mouse Down";
    static constexpr QSize kDragIconSize{96, 54};

    // `images` gives the cells' pictures; neither it nor the controller is owned.
    MyCollectionView(MediaBrowserController& controller, const MediaImageView& images,
                     QWidget* parent = nullptr);

    // Set by each press: it landed on an item.
    bool bDrag = false;

    // The item under a point of the viewport, or -1.
    int selectedIndexFromPoint(const QPoint& viewportPoint) const;

    // What a release does to the selection: with an item under the pointer, exactly Control adds
    // it (a Control-click never deselects), any other modifiers make it the only one; without an
    // item the selection stays. Rows ascending.
    static std::vector<int> clickSelection(const std::vector<int>& selected, int hit,
                                           Qt::KeyboardModifiers modifiers);
    // The rows a drag from `hit` carries: the whole selection ascending when hit is selected, else
    // hit alone; nothing without an item.
    static std::vector<int> draggedRows(int hit, const std::vector<int>& selected);
    // The drag picture of n items: (12n + 84) x (6n + 48), item i's icon 96 x 54 at x 12i, its top
    // 6i down from the picture's top (y 6n - 6 - 6i up from its bottom).
    static QSize dragImageSize(int count);
    static QRect dragIconRect(int index, int count); // y-down, in the picture
    static QImage dragImage(const std::vector<QImage>& icons);
    // The point of the picture under the pointer: the middle, in whole pixels.
    static QPoint dragHotSpot(const QSize& imageSize);
    // File URLs of the paths, for the drag.
    static QMimeData* dragData(const QStringList& paths);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pressed(QMouseEvent* event, bool secondClick);
    std::vector<int> selectedRows() const;
    void startFileDrag(int hit);

    MediaBrowserController& controller;
    MediaItemView* cells;
    QPoint pressPoint;
    bool doubleClick = false; // the press being released was a double click's second
    bool backgroundPress = false;
};
