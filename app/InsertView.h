// The marker the authoring canvas shows where dragged movies will go in; the canvas places, shows
// and hides it.
#pragma once

#include <QWidget>

class InsertView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kImageName = "insert-image.png";
    static constexpr double kOpacity = 0.5;
    // The size the canvas makes it.
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 45;

    explicit InsertView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
