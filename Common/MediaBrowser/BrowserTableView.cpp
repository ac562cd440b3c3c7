#include "BrowserTableView.h"

#include <QHeaderView>

#include "MediaBrowserView.h"

BrowserTableView::BrowserTableView(QWidget* parent) : QTableView(parent) {
    verticalHeader()->hide();
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
}

void BrowserTableView::mouseDoubleClickEvent(QMouseEvent*) {
    MediaBrowserView::postDoubleClick(this);
}
