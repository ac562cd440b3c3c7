// A filter button of the browser: a checkable button drawn from the filter background images and
// a glyph, the image when checked and the alternate image when not; its title is not drawn.
#pragma once

#include <vector>

#include <QAbstractButton>
#include <QImage>
#include <QRect>
#include <QSize>

class FilterButtonCell : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr char kOnLeft[] = "browser_filter_background_on_left.png";
    static constexpr char kOnMiddle[] = "browser_filter_background_on_middle.png";
    static constexpr char kOnRight[] = "browser_filter_background_on_right.png";
    static constexpr char kOff[] = "browser_filter_background_off.png";

    // Which image a piece of the drawing comes from.
    enum class Piece { Middle, Left, Right, Glyph };
    // One image drawn: the part `source` of it (in its own pixels) at `target`. Both in y-up
    // coordinates of the button, origin at its lower left.
    struct Draw {
        Piece piece;
        QRect target;
        QRect source;
        bool operator==(const Draw&) const = default;
    };
    // The images' sizes for one state.
    struct Sizes {
        QSize left, middle, right, glyph;
    };

    explicit FilterButtonCell(QWidget* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& glyph);
    QImage alternateImage() const { return alternateImage_; }
    void setAlternateImage(const QImage& glyph);

    // The drawing of a button of frame (x, y, width, height), in order: the middle image tiled from
    // x (its last piece cut to the width left), the left and right caps over the ends, then the
    // glyph centred across and a pixel below the middle. An image of no size draws nothing.
    static std::vector<Draw> drawList(const QRectF& frame, const Sizes& sizes);
    // A y-up rectangle in a view of that height, as Qt's y-down coordinates.
    static QRect flipped(const QRect& rect, int viewHeight);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QImage alternateImage_;
};
