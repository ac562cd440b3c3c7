// The preview player's geometry as pure functions, in the y-up convention of SizeCalc: the picture
// rectangle inside the bezel, the frame a title plays in, and which title's thumbnail lies under a
// point of the picture.
#pragma once

#include <array>

#include "SizeCalc.h"

namespace preview {

// The player view, the size of its bezel image, and the picture rectangle inside it. The view's
// height less the rectangle's top equals its y, so the rectangle reads the same y-up and y-down.
inline constexpr Size kViewSize{968, 608};
inline constexpr Rect kMenuRect{54, 62, 860, 484};
// Thumbnail rectangles the player keeps: more than any menu page holds.
inline constexpr int kMaxThumbs = 64;
// Bars of this size or less are not worth letterboxing for: the title fills the picture.
inline constexpr double kLetterboxThreshold = 5.0;
// How far the highlighted part of the page reaches beyond a thumbnail: its frame.
inline constexpr double kHighlightMargin = 20.0;

using ThumbRects = std::array<Rect, kMaxThumbs>;

// The frame a title of that display size plays in: `menuRect`, inset by the letterbox or
// pillarbox bars when either is larger than kLetterboxThreshold. A size without area fills it.
Rect titleFrame(const Rect& menuRect, const Size& movieSize);

// A point inside r: left and bottom edges in, right and top edges out.
bool rectContainsPoint(const Rect& r, const Point& p);

// The first of the first `count` titles whose thumbnail (in page units, `baseRect` the page)
// holds the view point `p` (y-up) mapped from `menuRect` onto the page; -1 for none, and for a
// page without area.
int titleAtPoint(const Point& p, const Rect& menuRect, const Rect& baseRect, const ThumbRects& thumbRects,
                 int count);

// How far the remote panel stands to the right of the preview window.
inline constexpr double kRemoteGap = 20.0;

struct WindowPlacement {
    Point preview; // the preview window's origin
    Point remote;  // the remote panel's origin
};

// The preview window centred on the document window, the remote panel kRemoteGap to its right and
// centred on it vertically. Only centres and a horizontal step are involved, so the answer is the
// same measured y-up or y-down (origin at the top left, as the window system has it).
WindowPlacement placePreviewWindows(const Rect& document, const Size& preview, const Size& remote);

} // namespace preview
