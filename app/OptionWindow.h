// The transparent overlay laid over the whole document window while the option popup is open: a
// child widget rather than a window of its own, so it needs no compositor and no placement by the
// window system. It takes the drags of files for the popup, which answers for them.
#pragma once

#include <functional>

#include <QWidget>

class QMimeData;

class OptionWindow : public QWidget {
    Q_OBJECT

public:
    struct DragDelegate {
        // Whether a drag carrying this data may drop.
        std::function<bool(const QMimeData*)> accepts;
        std::function<void(const QMimeData*)> perform;
    };

    explicit OptionWindow(QWidget* documentWindow);
    void setDragDelegate(DragDelegate delegate_) { delegate = std::move(delegate_); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DragDelegate delegate;
};
