#include "MenuTemplateMulti.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtGlobal>

#include <cmath>

namespace {

// Page rectangles are y-up; Qt's are measured from the top.
QRectF qtRect(const Rect& r, double pageHeight) {
    const Rect flipped = flipRect(r, pageHeight);
    return {flipped.x, flipped.y, flipped.width, flipped.height};
}

// One lookup in a copy of the variant, so one drawing call reads one consistent theme.
QVariant valueIn(const QVariantMap& instance, const QString& path, int index = -1) {
    return MenuTemplate::getValue(path, QVariant(instance), index);
}

// The outline of q, one unit wide, on the units just inside its edges.
void strokeInside(QPainter& painter, double height, const Rect& q, const QColor& colour) {
    for (const Rect& edge : {Rect{q.x, q.y, q.width, 1}, Rect{q.x, q.maxY() - 1, q.width, 1},
                             Rect{q.x, q.y, 1, q.height}, Rect{q.maxX() - 1, q.y, 1, q.height}})
        painter.fillRect(qtRect(edge, height), colour);
}

// Fills a y-up rectangle of whole pixels of an RGBA8888 image with one exact value, clipped to
// the image: no antialiasing, no colour conversion.
void fillPixels(QImage& image, int x, int y, int width, int height, QRgb value) {
    const int top = image.height() - (y + height);
    const int x0 = std::max(x, 0), x1 = std::min(x + width, image.width());
    const int y0 = std::max(top, 0), y1 = std::min(top + height, image.height());
    const uchar bytes[4] = {uchar(qRed(value)), uchar(qGreen(value)), uchar(qBlue(value)),
                            uchar(qAlpha(value))};
    for (int row = y0; row < y1; ++row) {
        uchar* line = image.scanLine(row);
        for (int col = x0; col < x1; ++col)
            std::copy(bytes, bytes + 4, line + col * 4);
    }
}

// Frames larger than this are not real frames; refusing them keeps the offscreen image small.
constexpr double kMaxFrameSide = 8192;

} // namespace

std::unique_ptr<MenuTemplateMulti> MenuTemplateMulti::copy() const {
    return std::unique_ptr<MenuTemplateMulti>(new MenuTemplateMulti(*this, CopyTag{}));
}

// ---- Layout --------------------------------------------------------------------------------

void MenuTemplateMulti::setMovieCount(int count) {
    std::lock_guard lock(mutex);
    movieCount = count;
}

int MenuTemplateMulti::getMovieCount() const {
    std::lock_guard lock(mutex);
    return movieCount;
}

MenuPageLayout MenuTemplateMulti::pageLayout() const {
    MenuPageLayout layout;
    QVariantMap variant;
    {
        std::lock_guard lock(mutex);
        variant = instance;
        layout.movieCount = movieCount;
        layout.nDropRow = nDropRow;
        layout.nDropCol = nDropCol;
        layout.bShowMovieTitles = bShowMovieTitles;
    }
    layout.usable = rectFromValue(valueIn(variant, kUsable));
    layout.movieTitleHeight = floatFromValue(valueIn(variant, kMovieTextHeight));
    return layout;
}

void MenuTemplateMulti::calculateGridRows(int& rows, int& columns) const {
    pageLayout().calculateGridRows(rows, columns);
}

void MenuTemplateMulti::calculateRow(int& row, int& column, int index) const {
    pageLayout().calculateRow(row, column, index);
}

Rect MenuTemplateMulti::getMovieRect(int index) const {
    return pageLayout().getMovieRect(index);
}

Rect MenuTemplateMulti::getTitleRectForBounds(const Rect& bounds) const {
    return pageLayout().getTitleRectForBounds(bounds);
}

Rect MenuTemplateMulti::getThumbRectForBounds(const Rect& bounds, const Size& thumbSize) const {
    return pageLayout().getThumbRectForBounds(bounds, thumbSize);
}

Rect MenuTemplateMulti::getMovieThumbRect(int index) const {
    const MenuPageLayout layout = pageLayout();
    return layout.getThumbRectForBounds(layout.getMovieRect(index), MenuPageLayout::kThumbSize);
}

bool MenuTemplateMulti::setDropRow(int row, int column) {
    std::lock_guard lock(mutex);
    const bool changed = row != nDropRow || column != nDropCol;
    nDropRow = row;
    nDropCol = column;
    return changed;
}

void MenuTemplateMulti::clearDrop() {
    std::lock_guard lock(mutex);
    nDropRow = nDropCol = -1;
}

Point MenuTemplateMulti::getInsertPoint() const {
    return pageLayout().getInsertPoint();
}

void MenuTemplateMulti::getJoinButtonsFor(int button, int& up, int& down, int& left, int& right) const {
    pageLayout().getJoinButtonsFor(button, up, down, left, right);
}

// ---- Drawing -------------------------------------------------------------------------------

void MenuTemplateMulti::drawCentredText(QPainter& painter, double pageHeight, const QString& text,
                                        const Point& centre, const std::optional<QFont>& font,
                                        const QColor& colour) const {
    painter.save();
    // Without the theme's font the text takes neither its font nor its colour.
    painter.setFont(font ? *font : QFont());
    painter.setPen(font ? colour : QColor(Qt::black));
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    // The text's box, bottom left at the snapped origin, y up.
    const Point origin = roundPoint({centre.x - width / 2, centre.y - height / 2}, 1);
    const double top = pageHeight - origin.y - height;
    painter.drawText(QPointF(origin.x, top + metrics.ascent()), text);
    painter.restore();
}

void MenuTemplateMulti::drawBackground(QPainter& painter, double pageHeight, const Rect& r,
                                       const QString& title) const {
    if (!painter.isActive()) return;
    const QVariantMap variant = instanceCopy();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);

    const QString type = stringFromValue(valueIn(variant, kBackgroundType));
    const QRectF target = qtRect(r, pageHeight);
    if (type == kBackgroundTypeImage) {
        const QImage image = imageNamed(stringFromValue(valueIn(variant, kBackgroundImage)));
        if (!image.isNull()) painter.drawImage(target, image, QRectF(image.rect()));
    } else if (type == kBackgroundTypeRadial) {
        // The rim is where the rectangle's corners are: half its diagonal from the centre.
        QRadialGradient gradient(target.center(), std::hypot(target.width(), target.height()) / 2);
        gradient.setColorAt(0, colourFromValue(valueIn(variant, kBackgroundColour)));
        gradient.setColorAt(1, colourFromValue(valueIn(variant, kBackgroundColour2)));
        painter.fillRect(target, gradient);
    } else {
        painter.fillRect(target, colourFromValue(valueIn(variant, kBackgroundColour)));
    }

    if (!title.isNull()) {
        const Rect textRect = rectFromValue(valueIn(variant, kTextRect));
        drawCentredText(painter, pageHeight, title, {textRect.midX(), textRect.midY()},
                        fontFromValue(valueIn(variant, kTextFont)),
                        colourFromValue(valueIn(variant, kTextColour)));
    }

    // Decorations, over the title, scaled from the base size to r.
    const Size base = sizeFromValue(valueIn(variant, kBaseSize));
    const double sx = base.width > 0 ? r.width / base.width : 1.0;
    const double sy = base.height > 0 ? r.height / base.height : 1.0;
    const QVariant icons = valueIn(variant, kIcons);
    const int iconCount = icons.typeId() == QMetaType::QVariantList ? int(icons.toList().size()) : 0;
    for (int i = 0; i < iconCount; ++i) {
        const QImage image = imageNamed(stringFromValue(valueIn(variant, kIconImage, i)));
        if (image.isNull()) continue;
        const Rect p = rectFromValue(valueIn(variant, kIconPosition, i));
        const Rect dest{truncate32(p.x * sx + r.x), truncate32(p.y * sy + r.y), truncate32(p.width * sx),
                        truncate32(p.height * sy)};
        painter.drawImage(qtRect(dest, pageHeight), image, QRectF(image.rect()));
    }
    painter.restore();
}

void MenuTemplateMulti::drawThumbTitle(QPainter& painter, double pageHeight, const QString& title,
                                       const Rect& r, bool /*highlight*/) const {
    if (!painter.isActive()) return;
    const QVariantMap variant = instanceCopy();
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawCentredText(painter, pageHeight, title, {r.midX(), r.midY()},
                    fontFromValue(valueIn(variant, kMovieTextFont)),
                    colourFromValue(valueIn(variant, kMovieTextColour)));
    painter.restore();
}

void MenuTemplateMulti::drawThumbFrame(QPainter& painter, double pageHeight, const Rect& thumb,
                                       bool highlight) const {
    const Rect outer = insetRect(thumb, -kFrameMargin, -kFrameMargin);
    if (!(outer.width > 0) || !(outer.height > 0) || outer.width > kMaxFrameSide ||
        outer.height > kMaxFrameSide) {
        qInfo("%s", kBadSizeLog);
        return;
    }
    if (!painter.isActive()) return;
    const QVariantMap variant = instanceCopy();
    auto colour = [&](const char* key) { return colourFromValue(valueIn(variant, key)); };
    auto number = [&](const char* key) { return floatFromValue(valueIn(variant, key)); };

    // Drawn offscreen first so that whatever a style puts beyond the margin is cut off.
    QImage frame(int(std::ceil(outer.width)), int(std::ceil(outer.height)),
                 QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull()) return;
    frame.fill(Qt::transparent);
    const double h = outer.height;
    const Rect t{kFrameMargin, kFrameMargin, thumb.width, thumb.height};
    {
        QPainter p(&frame);
        const QString type = stringFromValue(valueIn(variant, kFrameType));
        if (type == kFrameDouble) {
            const double w1 = number(kFrameWidth1), w2 = number(kFrameWidth2);
            p.fillRect(qtRect(insetRect(t, -(w1 + w2), -(w1 + w2)), h), colour(kFrameColour2));
            p.fillRect(qtRect(insetRect(t, -w1, -w1), h), colour(kFrameColour1));
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillRect(qtRect(t, h), Qt::transparent);
        } else if (type == kFramePadded) {
            const double pad = number(kFramePadding);
            const Rect q = insetRect(t, -pad, -pad);
            const QColor band = colour(highlight ? kFrameSelectColour : kFrameFillColour);
            for (const Rect& b :
                 {Rect{q.x, q.y, pad, q.height}, Rect{q.x, q.y, q.width, pad},
                  Rect{q.x, q.maxY() - pad, q.width, pad}, Rect{q.maxX() - pad, q.y, pad, q.height}})
                p.fillRect(qtRect(b, h), band);
            const QColor border = colour(kFrameBorderColour);
            strokeInside(p, h, q, border);
            strokeInside(p, h, insetRect(q, pad - 1, pad - 1), border);
        } else {
            const double pad = number(kFramePadding);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(qtRect(insetRect(t, -pad, -pad), h), pad, pad);
            p.fillPath(path, colour(kFrameColour));
        }
    }

    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(qtRect(outer, pageHeight), frame, QRectF(0, 0, outer.width, outer.height));
    painter.restore();
}

QImage MenuTemplateMulti::makeHighlightsImage(const Size& s, const PaletteSetter& setColour,
                                              std::array<double, 16>& alphas) const {
    const QVariantMap variant = instanceCopy();
    const MenuPageLayout layout = pageLayout();
    const Size base = sizeFromValue(valueIn(variant, kBaseSize));

    const int width = int(truncate32(s.width)), height = int(truncate32(s.height));
    QImage image;
    if (width > 0 && height > 0) {
        image = QImage(width, height, QImage::Format_RGBA8888);
        if (!image.isNull()) image.fill(Qt::transparent);
    }
    if (!image.isNull() && base.width > 0 && base.height > 0) {
        const double padding = floatFromValue(valueIn(variant, kFramePadding));
        const int px = int(truncate32(s.width / base.width * padding)) + 1;
        const int py = int(truncate32(s.height / base.height * padding)) + 1;
        const Rect page = rectFromSize(base), frame = rectFromSize(s);
        for (int i = 0; i < layout.movieCount; ++i) {
            const Rect cell = layout.getMovieRect(i);
            const Rect t =
                moveRect(layout.getThumbRectForBounds(cell, MenuPageLayout::kThumbSize), page, frame);
            const int x0 = int(truncate32(t.x)), x1 = int(truncate32(t.x + t.width));
            const int y0 = int(truncate32(t.y)), y1 = int(truncate32(t.y + t.height));
            const int w = x1 - x0, h = y1 - y0;
            fillPixels(image, x0 - px, y0 - py, w + 2 * px, h + 2 * py, highlightGreen());
            fillPixels(image, x0 - px + 1, y0 - py + 1, w + 2 * px - 2, h + 2 * py - 2, highlightRed());
            fillPixels(image, x0, y0, w, h, highlightGreen());
            fillPixels(image, x0 + 1, y0 + 1, w - 2, h - 2, highlightBlack());
        }
    }

    const QColor border = colourFromValue(valueIn(variant, kFrameBorderColour));
    const QColor fill = colourFromValue(valueIn(variant, kFrameFillColour));
    const QColor select = colourFromValue(valueIn(variant, kFrameSelectColour));
    const std::pair<unsigned, QColor> entries[] = {{3, border}, {4, border},  {5, border},
                                                   {9, fill},   {10, select}, {11, select}};
    for (const auto& [index, entryColour] : entries) {
        if (setColour) setColour(index, entryColour);
        alphas[index] = 1.0;
    }
    if (setColour) setColour(0, QColor(Qt::black));
    alphas[0] = 0.0;
    return image;
}
