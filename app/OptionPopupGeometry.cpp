#include "OptionPopupGeometry.h"

#include <algorithm>

Size OptionPopupGeometry::popupSize(const std::optional<Size>& child) {
    const Size c = child.value_or(Size{});
    return {c.width + kExtraWidth, c.height + kExtraHeight};
}

Rect OptionPopupGeometry::body(const Size& popup) {
    return insetRect(rectFromSize(popup), kBodyInsetX, kBodyInsetY);
}

Rect OptionPopupGeometry::header(const Size& popup) {
    const Rect b = body(popup);
    return {b.x, b.maxY() - kHeaderHeight, b.width, kHeaderHeight};
}

Rect OptionPopupGeometry::childFrame(const Size& popup) {
    return {kChildX, kChildY, popup.width - kExtraWidth, std::max(0.0, popup.height - kExtraHeight)};
}

OptionPopupGeometry::Arrow OptionPopupGeometry::arrow(const Size& popup) {
    const Rect b = body(popup);
    const double centre = b.midX();
    return {{centre - kArrowHalfWidth, b.y}, {centre, b.y - kArrowDepth}, {centre + kArrowHalfWidth, b.y}};
}

Rect OptionPopupGeometry::arrowJoint(const Size& popup) {
    const Rect b = body(popup);
    return {b.midX() - (kArrowHalfWidth - 1), b.y - 1, 2 * (kArrowHalfWidth - 1), 3};
}

OptionPopupGeometry::Placement OptionPopupGeometry::place(const Point& anchorPoint, const Size& popup,
                                                          double overlayHeight) {
    Placement placement;
    const double x = roundFloat(anchorPoint.x - popup.width / 2, 1);
    const double y = roundFloat(anchorPoint.y + kAnchorGap, 1);
    double height = popup.height;
    const double room = overlayHeight - kTopMargin;
    if (y + height > room) {
        height = std::max(0.0, room - y);
        placement.scrolls = true;
    }
    placement.frame = {x, y, popup.width, height};
    return placement;
}

std::array<OptionPopupGeometry::GradientStop, 6> OptionPopupGeometry::bodyGradient(double bodyHeight) {
    // A body no taller than the header is all header.
    const double a = bodyHeight > kHeaderHeight ? kHeaderHeight / bodyHeight : 1.0;
    return {{{0.0, 85 / 255.0},
             {0.3 * a, 44 / 255.0},
             {0.3 * a, 35 / 255.0},
             {a, 24 / 255.0},
             {a, 46 / 255.0},
             {1.0, 46 / 255.0}}};
}

OptionPopupGeometry::HeaderLayout OptionPopupGeometry::headerLayout(const Rect& body, const Size& title,
                                                                    const Size& icon) {
    const double gap = icon.width != 0 ? kIconGap : 0;
    const double cx = body.midX();
    const double cy = body.maxY() - kHeaderHeight / 2;
    const int half = int(title.width + icon.width + gap) / 2;
    HeaderLayout layout;
    layout.icon = roundRect({cx - half, cy - icon.height / 2, icon.width, icon.height}, 1);
    layout.title = roundPoint({layout.icon.maxX() + gap, cy - title.height / 2}, 1);
    return layout;
}
