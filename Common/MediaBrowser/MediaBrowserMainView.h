// The browser panel's background: a vertical gradient between the theme's two browser colours.
#pragma once

#include <QWidget>

class MediaBrowserMainView : public QWidget {
    Q_OBJECT
public:
    explicit MediaBrowserMainView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
