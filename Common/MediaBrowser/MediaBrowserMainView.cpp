#include "MediaBrowserMainView.h"

#include <QLinearGradient>
#include <QPainter>

#include "BrowserTheme.h"

MediaBrowserMainView::MediaBrowserMainView(QWidget* parent) : QWidget(parent) {}

void MediaBrowserMainView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height()); // from the top edge down
    gradient.setColorAt(0, BrowserTheme::colour(BrowserTheme::kGradientTop));
    gradient.setColorAt(1, BrowserTheme::colour(BrowserTheme::kGradientBottom));
    painter.fillRect(rect(), gradient);
}
