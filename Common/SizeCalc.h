// Geometry shared by every layout and drawing path: pixel snapping, mapping between coordinate
// frames and aspect fitting. Plain doubles with the y axis pointing up (origin at the bottom left),
// so layout code and its tests need no GUI; painting code flips once, with flipRect.
#pragma once

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width * 0.5; }
    double midY() const { return y + height * 0.5; }
    Size size() const { return {width, height}; }
};

// Conversion to a 32-bit signed integer by truncation toward zero, back as a double. NaN gives 0
// and values beyond the 32-bit range give its ends, so no caller reaches an undefined cast.
double truncate32(double value);

// Snaps to a whole pixel: adds 0.99 and truncates; mode 2 then also clears bit 0 of the integer,
// so the result is even (an odd value goes down by one, a negative one toward minus infinity).
double roundFloat(double value, int mode);
Rect roundRect(const Rect& rect, int mode);
Point roundPoint(const Point& point, int mode);

// The rectangle, in target pixels, that shows the whole source at its true shape, centred. A pixel
// aspect is the width of one pixel over its height.
Rect rectToFit(double srcWidth, double srcHeight, double srcPixelAspect, double dstWidth, double dstHeight,
               double dstPixelAspect);

// Maps r, measured in the frame `from`, into the frame `to`. The origin snaps upward and the size
// loses one pixel before it snaps, so a mapped rectangle never spills into the next pixel.
Rect moveRect(const Rect& r, const Rect& from, const Rect& to);
Point movePoint(const Point& p, const Rect& from, const Rect& to);

Rect rectFromSize(const Size& size);

// The bar (width: left and right, or height: above and below) that letterboxes or pillarboxes a
// movie in a frame; bars below 2 pixels are dropped, and at most one of the two is non-zero.
Size paddingForMovie(double movieWidth, double movieHeight, double frameWidth, double frameHeight);

// The source size cropped to the target's aspect; the side that is kept stays as given.
Size croppingForMovie(double srcWidth, double srcHeight, double dstWidth, double dstHeight);

// Small rectangle helpers in the same y-up convention.
bool isEmptyRect(const Rect& r); // width or height not positive
Rect insetRect(const Rect& r, double dx, double dy);
bool rectContainsRect(const Rect& outer, const Rect& inner);
bool rectsIntersect(const Rect& a, const Rect& b); // overlapping areas, touching edges excluded

// The same rectangle measured from the top of a space `height` high: y-up to y-down and back.
Rect flipRect(const Rect& r, double height);
