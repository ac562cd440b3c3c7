// A small picture button drawn half transparent, brightening while the pointer is over it: the
// remove button of a movie tile.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class SmallButton : public QWidget {
    Q_OBJECT

public:
    static constexpr double kRestingAlpha = 0.5;
    static constexpr double kHoverAlpha = 1.0;

    using Action = std::function<void(SmallButton* sender)>;

    explicit SmallButton(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    QImage image() const { return picture; }

    // Called with the button on a release while the button is enabled; none does nothing.
    void setAction(Action action_) { action = std::move(action_); }
    bool hasAction() const { return bool(action); }

    double alphaValue() const { return alpha; }

    // A change of the hidden state puts the button back to its resting look first, so a button
    // shown again never keeps a hover look from before.
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setAlpha(double value);

    QImage picture;
    Action action;
    double alpha = kRestingAlpha;
};
