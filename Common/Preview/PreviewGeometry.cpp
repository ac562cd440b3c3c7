#include "PreviewGeometry.h"

#include <algorithm>

namespace preview {

Rect titleFrame(const Rect& menuRect, const Size& movieSize) {
    if (!(movieSize.width > 0) || !(movieSize.height > 0)) return menuRect;
    const Size pad = paddingForMovie(movieSize.width, movieSize.height, menuRect.width, menuRect.height);
    if (pad.width > kLetterboxThreshold || pad.height > kLetterboxThreshold)
        return insetRect(menuRect, pad.width, pad.height);
    return menuRect;
}

bool rectContainsPoint(const Rect& r, const Point& p) {
    return p.x >= r.x && p.x < r.maxX() && p.y >= r.y && p.y < r.maxY();
}

int titleAtPoint(const Point& p, const Rect& menuRect, const Rect& baseRect, const ThumbRects& thumbRects,
                 int count) {
    if (isEmptyRect(baseRect) || isEmptyRect(menuRect)) return -1;
    const Point page = movePoint(p, menuRect, baseRect);
    const int n = std::clamp(count, 0, kMaxThumbs);
    for (int i = 0; i < n; ++i)
        if (rectContainsPoint(thumbRects[size_t(i)], page)) return i;
    return -1;
}

WindowPlacement placePreviewWindows(const Rect& document, const Size& preview, const Size& remote) {
    const Rect p{document.midX() - preview.width / 2, document.midY() - preview.height / 2, preview.width,
                 preview.height};
    return {{p.x, p.y}, {p.maxX() + kRemoteGap, p.midY() - remote.height / 2}};
}

} // namespace preview
