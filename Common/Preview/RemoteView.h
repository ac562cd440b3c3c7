// The remote control's picture with its twelve buttons on it. The buttons draw no background: the
// picture shows their plates and symbols.
#pragma once

#include <QPushButton>
#include <QWidget>

#include "RemoteButtons.h"

class RemoteView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kBackgroundImage = "proremote-bg.png";
    // The buttons' background colour: device white 65/255, alpha 1.0.
    static constexpr double kButtonWhite = 0.2549019607843137;

    explicit RemoteView(QWidget* parent = nullptr);

    // The button of that action.
    QPushButton* button(remote::Action action) const;
    // Restyles every button child: no background drawn, the background colour kButtonWhite, and
    // never the keyboard focus.
    void setup();

signals:
    void pressed(remote::Action action);

protected:
    void paintEvent(QPaintEvent* event) override;
};
