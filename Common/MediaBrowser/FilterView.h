// The container of the filter buttons: the first on the left half, every later one on the right.
#pragma once

#include <vector>

#include <QRect>
#include <QWidget>

class FilterView : public QWidget {
    Q_OBJECT
public:
    explicit FilterView(QWidget* parent = nullptr);

    // The frames of `count` subviews in a view of that size: (0, 0, half, H) for the first and
    // (half, 0, W - half, H) for the others, half being W / 2 truncated. The same in either
    // direction of y, as every frame spans the whole height.
    static std::vector<QRect> frames(int width, int height, int count);

    // Puts the child widgets into their frames, in the order they were added.
    void layoutButtons();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;
};
