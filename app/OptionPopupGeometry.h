// The option popup's shape and placement as pure functions, in the popup's own y-up coordinates
// (origin at the bottom left), so they are tested without a window; the view flips once to paint.
#pragma once

#include <array>
#include <optional>

#include "SizeCalc.h"

struct OptionPopupGeometry {
    // The popup is the child plus a frame: 7 on each side, 30 below (arrow and margin) and 58
    // above (header and margin).
    static constexpr double kExtraWidth = 14;
    static constexpr double kExtraHeight = 88;
    static constexpr double kBodyInsetX = 5;
    static constexpr double kBodyInsetY = 20;
    static constexpr double kCornerRadius = 14;
    static constexpr double kHeaderHeight = 40;
    static constexpr double kArrowHalfWidth = 15;
    static constexpr double kArrowDepth = 15;
    static constexpr double kChildX = 7;
    static constexpr double kChildY = 30;
    // The popup's lower edge stands this far above the anchor point; its top keeps this far from
    // the top of the overlay.
    static constexpr double kAnchorGap = 10;
    static constexpr double kTopMargin = 50;
    // The anchor point lies this far right of the anchor's left edge.
    static constexpr double kAnchorOffsetX = 17;
    static constexpr double kIconGap = 10;

    // W = child width + 14, H = child height + 88; 14 x 88 without a child.
    static Size popupSize(const std::optional<Size>& child);
    // The bounds inset by 5 left and right and 20 top and bottom.
    static Rect body(const Size& popup);
    // The top 40 of the body.
    static Rect header(const Size& popup);
    // Where the child (or the scroll area holding it) goes: (7, 30, W - 14, H - 88), never of
    // negative height.
    static Rect childFrame(const Size& popup);

    // The triangle under the middle of the body: base corners on its bottom edge, tip 15 below.
    struct Arrow {
        Point left, tip, right;
    };
    static Arrow arrow(const Size& popup);
    // The rectangle that hides the body's outline where the arrow joins it.
    static Rect arrowJoint(const Size& popup);

    // The popup's frame in the overlay (y-up, the overlay `overlayHeight` high) for an anchor point
    // there: centred on the point, 10 above it, snapped upward; cut to end 50 below the overlay's
    // top, in which case the child scrolls. A cut popup is never of negative height.
    struct Placement {
        Rect frame;
        bool scrolls = false;
    };
    static Placement place(const Point& anchorPoint, const Size& popup, double overlayHeight);

    // The body's gradient from its top down: six stops, a = 40 / body height, at 0, 0.3a, 0.3a,
    // a, a and 1 with the grey levels 85, 44, 35, 24, 46 and 46 of 255. The header gets a glossy
    // band, the rest a flat grey.
    struct GradientStop {
        double location;
        double white; // 0..1
    };
    static std::array<GradientStop, 6> bodyGradient(double bodyHeight);

    // The header's icon rectangle and the title's lower left corner, centred together on the
    // header; the gap between them is 10 only when there is an icon.
    struct HeaderLayout {
        Rect icon;
        Point title;
    };
    static HeaderLayout headerLayout(const Rect& body, const Size& title, const Size& icon);
};
