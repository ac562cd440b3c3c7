// The bordered container of the item list and the thumbnail grid.
#pragma once

#include <QWidget>

class MediaItemsView : public QWidget {
    Q_OBJECT
public:
    // The border's width; Qt has no drawing defaults shared by every view, so it is this view's own.
    static constexpr qreal kBorderWidth = 2.0;

    explicit MediaItemsView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
