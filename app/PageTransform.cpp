#include "PageTransform.h"

#include <cmath>

PageTransform PageTransform::fit(const Size& page, const Size& view) {
    const bool usable = page.width > 0 && page.height > 0 && std::isfinite(page.width) &&
                        std::isfinite(page.height) && std::isfinite(view.width) && std::isfinite(view.height);
    if (!usable) return {};
    const double w = std::max(0.0, view.width), h = std::max(0.0, view.height);
    double s = w / page.width;
    if (h >= page.height * s) return {s, 0, (h - page.height * s) / 2};
    s = h / page.height;
    return {s, (w - page.width * s) / 2, 0};
}

Point PageTransform::mapPoint(const Point& p) const {
    return {scale * p.x + tx, scale * p.y + ty};
}

Rect PageTransform::mapRect(const Rect& r) const {
    const Point origin = mapPoint({r.x, r.y});
    return {origin.x, origin.y, r.width * scale, r.height * scale};
}

QString PageTransform::description() const {
    return QString("[%1 0 0 %1 %2 %3]").arg(scale).arg(tx).arg(ty);
}
