#include "OptionBackgroundView.h"

#include <QMouseEvent>

#include "NotificationCenter.h"
#include "NotificationNames.h"

OptionBackgroundView::OptionBackgroundView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
}

void OptionBackgroundView::mousePressEvent(QMouseEvent* event) {
    // A press the popup's widgets did not take arrives here too: only one on no child counts.
    b = childAt(event->position().toPoint()) == nullptr;
    event->accept();
    if (b) NotificationCenter::defaultCenter().post(notifications::kOptionPopupDone, this);
}

void OptionBackgroundView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept(); // swallowed
}
