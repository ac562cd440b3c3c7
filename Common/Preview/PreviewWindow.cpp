#include "PreviewWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "PreviewView.h"

PreviewWindow::PreviewWindow(PreviewView* view, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), view_(view) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Preview"));
    view_->setParent(this);
    view_->move(0, 0);
    setFixedSize(view_->size());
    view_->installEventFilter(this);
    systemMove = [this] { return windowHandle() && windowHandle()->startSystemMove(); };
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_) return QWidget::eventFilter(watched, event);
    // The view sees every event as well: a click stays the view's, only a drag moves the window.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF at = mouse->position();
        const Point up{at.x(), double(view_->height()) - at.y()};
        pressOnBezel =
            mouse->button() == Qt::LeftButton && !preview::rectContainsPoint(view_->getMenuRect(), up);
        pressAt = at.toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (pressOnBezel && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            pressOnBezel = false;
            if (systemMove) systemMove();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        pressOnBezel = false;
        break;
    default:
        break;
    }
    return false;
}
