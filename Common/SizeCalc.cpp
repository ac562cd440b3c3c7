#include "SizeCalc.h"

#include <cmath>
#include <cstdint>
#include <limits>

double truncate32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (value <= lo) return lo;
    if (value >= hi) return hi;
    return static_cast<double>(static_cast<int32_t>(value));
}

double roundFloat(double value, int mode) {
    auto snapped = static_cast<int32_t>(truncate32(value + 0.99));
    if (mode == 2) snapped &= ~int32_t{1};
    return snapped;
}

Rect roundRect(const Rect& rect, int mode) {
    return {roundFloat(rect.x, mode), roundFloat(rect.y, mode), roundFloat(rect.width, mode),
            roundFloat(rect.height, mode)};
}

Point roundPoint(const Point& point, int mode) {
    return {roundFloat(point.x, mode), roundFloat(point.y, mode)};
}

Rect rectToFit(double srcWidth, double srcHeight, double srcPixelAspect, double dstWidth, double dstHeight,
               double dstPixelAspect) {
    const double srcAspect = srcWidth / srcHeight * srcPixelAspect;
    const double dstAspect = dstWidth / dstHeight * dstPixelAspect;
    double width, height;
    if (srcAspect >= dstAspect) {
        width = dstWidth;
        height = dstPixelAspect * dstWidth / srcAspect;
    } else {
        width = srcAspect * (dstHeight / dstPixelAspect);
        height = dstHeight;
    }
    width = truncate32(width);
    height = truncate32(height);
    return {truncate32((dstWidth - width) * 0.5), truncate32((dstHeight - height) * 0.5), width, height};
}

Rect moveRect(const Rect& r, const Rect& from, const Rect& to) {
    const double sx = to.width / from.width;
    const double sy = to.height / from.height;
    const double x = (r.x - from.x) * sx + to.x;
    const double y = (r.y - from.y) * sy + to.y;
    const double width = sx * r.width - 1.0;
    const double height = sy * r.height - 1.0;
    return {truncate32(x + 0.99), truncate32(y + 0.99), truncate32(width + 0.99), truncate32(height + 0.99)};
}

Point movePoint(const Point& p, const Rect& from, const Rect& to) {
    const double sx = to.width / from.width;
    const double sy = to.height / from.height;
    return {truncate32((p.x - from.x) * sx + to.x + 0.99), truncate32((p.y - from.y) * sy + to.y + 0.99)};
}

Rect rectFromSize(const Size& size) {
    return {0, 0, size.width, size.height};
}

Size paddingForMovie(double movieWidth, double movieHeight, double frameWidth, double frameHeight) {
    Size padding;
    const double movieAspect = movieWidth / movieHeight;
    const double frameAspect = frameWidth / frameHeight;
    if (movieAspect > frameAspect) {
        const double bar = truncate32((frameHeight - frameWidth / movieAspect) * 0.5);
        if (bar >= 2) padding.height = bar;
    } else {
        const double bar = truncate32((frameWidth - movieAspect * frameHeight) * 0.5);
        if (bar >= 2) padding.width = bar;
    }
    return padding;
}

Size croppingForMovie(double srcWidth, double srcHeight, double dstWidth, double dstHeight) {
    const double srcAspect = srcWidth / srcHeight;
    const double dstAspect = dstWidth / dstHeight;
    if (dstAspect > srcAspect)
        return {srcWidth, truncate32(srcHeight / ((dstWidth / srcAspect) / dstHeight))};
    return {truncate32(srcWidth / ((srcAspect * dstHeight) / dstWidth)), srcHeight};
}

bool isEmptyRect(const Rect& r) {
    return !(r.width > 0) || !(r.height > 0);
}

Rect insetRect(const Rect& r, double dx, double dy) {
    return {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
}

bool rectContainsRect(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

bool rectsIntersect(const Rect& a, const Rect& b) {
    return a.x < b.maxX() && b.x < a.maxX() && a.y < b.maxY() && b.y < a.maxY();
}

Rect flipRect(const Rect& r, double height) {
    return {r.x, height - r.y - r.height, r.width, r.height};
}
