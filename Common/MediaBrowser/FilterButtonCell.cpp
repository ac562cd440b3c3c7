#include "FilterButtonCell.h"

#include <cmath>

#include <QPainter>

#include "BrowserImages.h"

FilterButtonCell::FilterButtonCell(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
}

void FilterButtonCell::setImage(const QImage& glyph) {
    image_ = glyph;
    update();
}

void FilterButtonCell::setAlternateImage(const QImage& glyph) {
    alternateImage_ = glyph;
    update();
}

std::vector<FilterButtonCell::Draw> FilterButtonCell::drawList(const QRectF& frame, const Sizes& sizes) {
    std::vector<Draw> draws;
    const int x0 = int(frame.x());
    const int y = int(frame.y());
    const int width = int(std::trunc(frame.width()));
    const int height = int(frame.height());

    const int middleWidth = sizes.middle.width();
    if (middleWidth > 0) {
        int x = x0;
        int remaining = width;
        while (remaining > 0) {
            if (remaining >= middleWidth) {
                draws.push_back({Piece::Middle, QRect(x, y, middleWidth, sizes.middle.height()),
                                 QRect(QPoint(0, 0), sizes.middle)});
                x += middleWidth;
                remaining -= middleWidth;
            } else {
                draws.push_back({Piece::Middle, QRect(x, y, remaining, sizes.middle.height()),
                                 QRect(0, 0, remaining, sizes.middle.height())});
                break;
            }
        }
    }
    if (!sizes.left.isEmpty())
        draws.push_back({Piece::Left, QRect(QPoint(x0, y), sizes.left), QRect(QPoint(0, 0), sizes.left)});
    if (!sizes.right.isEmpty())
        draws.push_back({Piece::Right,
                         QRect(QPoint(int(frame.x() + frame.width() - sizes.right.width()), y), sizes.right),
                         QRect(QPoint(0, 0), sizes.right)});
    if (!sizes.glyph.isEmpty()) {
        // Centred across the frame; upward it counts from the view's bottom, not the frame's.
        const int glyphX = int(std::trunc(frame.x() + frame.width() / 2)) - sizes.glyph.width() / 2;
        const int glyphY = int(std::trunc(double(height - sizes.glyph.height()))) / 2 - 1;
        draws.push_back(
            {Piece::Glyph, QRect(QPoint(glyphX, glyphY), sizes.glyph), QRect(QPoint(0, 0), sizes.glyph)});
    }
    return draws;
}

QRect FilterButtonCell::flipped(const QRect& rect, int viewHeight) {
    return QRect(rect.x(), viewHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

QSize FilterButtonCell::sizeHint() const {
    const QImage middle = BrowserImages::named(kOnMiddle);
    return QSize(std::max(60, image_.width() + 24), std::max(22, middle.height()));
}

void FilterButtonCell::paintEvent(QPaintEvent*) {
    const bool on = isChecked();
    const QImage left = BrowserImages::named(on ? kOnLeft : kOff);
    const QImage middle = BrowserImages::named(on ? kOnMiddle : kOff);
    const QImage right = BrowserImages::named(on ? kOnRight : kOff);
    const QImage& glyph = on ? image_ : alternateImage_;

    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const Sizes sizes{left.size(), middle.size(), right.size(), glyph.size()};
    for (const Draw& draw : drawList(QRectF(rect()), sizes)) {
        const QImage& source = draw.piece == Piece::Middle  ? middle
                               : draw.piece == Piece::Left  ? left
                               : draw.piece == Piece::Right ? right
                                                            : glyph;
        // Image rows run downward in both systems; only where the part sits is flipped.
        painter.drawImage(flipped(draw.target, height()), source, draw.source);
    }
}
