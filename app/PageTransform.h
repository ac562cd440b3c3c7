// How the authoring canvas maps the menu page onto itself: one uniform scale that fits the whole
// page into the view, centred along the other axis. Both spaces are y-up (origin at the bottom
// left); the canvas flips to Qt's top-left origin only when it paints or places widgets.
#pragma once

#include <QString>

#include "SizeCalc.h"

struct PageTransform {
    double scale = 0;
    double tx = 0;
    double ty = 0;

    // The page (base size W x H) fitted into a view w x h: s = w / W, centred vertically when the
    // page then fits the height, else s = h / H, centred horizontally. A page without area gives
    // the zero transform (scale 0), which maps everything to the origin.
    static PageTransform fit(const Size& page, const Size& view);

    // A page point lands at (s * x + tx, s * y + ty).
    Point mapPoint(const Point& p) const;
    // The origin maps as a point, the size by the scale alone.
    Rect mapRect(const Rect& r) const;

    // For the log: the transform's kind and its numbers.
    static constexpr const char* kClassName = "PageTransform";
    QString description() const;

    bool operator==(const PageTransform&) const = default;
};
