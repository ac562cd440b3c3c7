// The borderless, transparent window that holds the player view, bezel included. It can become
// the active window, and dragging its bezel moves it.
#pragma once

#include <functional>

#include <QPoint>
#include <QWidget>

class PreviewView;

class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    // The view becomes the window's content (a child it owns) and sets the window's size.
    explicit PreviewWindow(PreviewView* view, QWidget* parent = nullptr);

    PreviewView* view() const { return view_; }
    // Starts the window system's move of the window; answers whether it began. A hook for tests,
    // which have no window system to move windows.
    void setSystemMove(std::function<bool()> move) { systemMove = std::move(move); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PreviewView* view_;
    std::function<bool()> systemMove;
    // A press on the bezel that may become a drag; cleared once the move starts or the button
    // goes up, so a drag starts the move once.
    bool pressOnBezel = false;
    QPoint pressAt;
};
