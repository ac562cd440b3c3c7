#include "RemoteView.h"

#include <QPainter>

#include "AppResources.h"

RemoteView::RemoteView(QWidget* parent) : QWidget(parent) {
    setFixedSize(remote::kRemoteWidth, remote::kRemoteHeight);
    setFocusPolicy(Qt::NoFocus);
    for (const remote::ButtonSpot& spot : remote::kButtons) {
        auto* button = new QPushButton(this); // owned by the view
        button->setObjectName(spot.name);
        button->setAccessibleName(spot.name);
        button->setToolTip(spot.name);
        button->setGeometry(spot.x, spot.y, spot.width, spot.height);
        button->setCursor(Qt::PointingHandCursor);
        const remote::Action action = spot.action;
        connect(button, &QPushButton::clicked, this, [this, action] { emit pressed(action); });
    }
    setup();
}

QPushButton* RemoteView::button(remote::Action action) const {
    for (const remote::ButtonSpot& spot : remote::kButtons)
        if (spot.action == action) return findChild<QPushButton*>(spot.name, Qt::FindDirectChildrenOnly);
    return nullptr;
}

void RemoteView::setup() {
    const QColor grey = QColor::fromRgbF(kButtonWhite, kButtonWhite, kButtonWhite, 1.0);
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        button->setFlat(true);
        button->setAutoFillBackground(false);
        button->setFocusPolicy(Qt::NoFocus);
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, grey);
        button->setPalette(palette);
    }
}

void RemoteView::paintEvent(QPaintEvent*) {
    const QImage picture = AppResources::current().image(kBackgroundImage);
    if (picture.isNull()) return;
    QPainter painter(this);
    // Copied whole with its top-left corner at the view's, so its transparent corners stay so.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1.0);
    painter.drawImage(QPointF(0, 0), picture);
}
