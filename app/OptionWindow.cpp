#include "OptionWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>

OptionWindow::OptionWindow(QWidget* documentWindow) : QWidget(documentWindow) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void OptionWindow::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void OptionWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (delegate.accepts && delegate.accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OptionWindow::dropEvent(QDropEvent* event) {
    if (!delegate.perform) return;
    event->acceptProposedAction();
    delegate.perform(event->mimeData());
}
