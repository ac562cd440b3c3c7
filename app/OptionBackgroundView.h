// The overlay's content: transparent, it turns a press beside the popup into "OptionPopupDone"
// (itself the sender). A press inside the popup that no control there takes reaches it too, and
// leaves the popup open.
#pragma once

#include <QWidget>

class OptionBackgroundView : public QWidget {
    Q_OBJECT

public:
    explicit OptionBackgroundView(QWidget* parent);

    // Whether the last press hit the background itself rather than a widget inside it.
    bool b = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
