// A push button of the option bar whose title is drawn embossed (OptionButtonCell); its picture
// sits at the left, the title to its right. Everything else is a plain button.
#pragma once

#include <QPushButton>

class OptionButton : public QPushButton {
    Q_OBJECT

public:
    explicit OptionButton(QWidget* parent = nullptr);
    explicit OptionButton(const QString& title, QWidget* parent = nullptr);

    // The rectangle the title is drawn for: the contents right of the picture.
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect iconRect() const;
};
