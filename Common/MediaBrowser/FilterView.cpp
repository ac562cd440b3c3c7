#include "FilterView.h"

#include <QChildEvent>

FilterView::FilterView(QWidget* parent) : QWidget(parent) {}

std::vector<QRect> FilterView::frames(int width, int height, int count) {
    std::vector<QRect> result;
    const int half = width / 2;
    for (int i = 0; i < count; ++i)
        result.push_back(i == 0 ? QRect(0, 0, half, height) : QRect(half, 0, width - half, height));
    return result;
}

void FilterView::layoutButtons() {
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const std::vector<QRect> placed = frames(width(), height(), int(children.size()));
    for (qsizetype i = 0; i < children.size(); ++i)
        children[i]->setGeometry(placed[size_t(i)]);
}

void FilterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

void FilterView::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->polished()) layoutButtons(); // a new button, constructed and about to show
}
