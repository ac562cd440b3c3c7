// The one place the views turn their y-up rectangles into Qt's top-left ones.
#pragma once

#include <QRect>
#include <QRectF>

#include "SizeCalc.h"

// A y-up rectangle in a space `height` high, measured from the top as Qt paints.
inline QRectF flippedQRect(const Rect& r, double height) {
    const Rect flipped = flipRect(r, height);
    return {flipped.x, flipped.y, flipped.width, flipped.height};
}

// A child widget's frame: snapped to whole pixels in the y-up space first, then flipped.
inline QRect flippedWidgetRect(const Rect& r, int height) {
    const Rect flipped = flipRect(roundRect(r, 1), height);
    return {int(flipped.x), int(flipped.y), int(flipped.width), int(flipped.height)};
}
