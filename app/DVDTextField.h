// The borderless text field of the authoring canvas: the DVD title and each movie tile's title.
// Edited in place by a click; taking the keyboard focus also posts "DVDTextFieldClicked" with the
// field as sender, so the canvas can hide its instructions.
#pragma once

#include <QLineEdit>

class DVDTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit DVDTextField(QWidget* parent = nullptr);

    // The text as it shows while the field is not being edited: cut at the tail with an ellipsis
    // when wider than the field. The text itself stays whole.
    QString displayedText() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};
