// A box with curved corners, filled with its fill colour and outlined with a hairline.
#pragma once

#include <QColor>
#include <QWidget>

class MediaBox : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 15.0;

    explicit MediaBox(QWidget* parent = nullptr);

    QColor fillColor() const { return fill; }
    void setFillColor(const QColor& colour);
    QColor borderColor() const { return border; }
    void setBorderColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill = Qt::white;
    QColor border = Qt::gray;
};
