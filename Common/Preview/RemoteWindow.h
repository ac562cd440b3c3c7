// The remote panel beside the preview window: borderless and transparent, and it never takes the
// keyboard, so the arrow keys keep reaching the player while its buttons are clicked.
#pragma once

#include <QWidget>

class RemoteView;

class RemoteWindow : public QWidget {
    Q_OBJECT

public:
    explicit RemoteWindow(QWidget* parent = nullptr);

    RemoteView* remoteView() const { return view; }

private:
    RemoteView* view; // the content, owned as a child
};
