// The menu template the application works with: the chosen theme (MenuTemplate) with its page
// layout (MenuPageLayout over the variant's values) and its drawing: background, DVD title,
// decorations, movie titles, thumbnail frames and the four-colour highlight image.
//
// Rectangles are in page units with the y axis up. The drawing operations take the painter and
// the height, in the painter's coordinates, of the y-up space the rectangles are measured in
// (the base height for a page drawn at base size): that is where y flips to Qt's top-left origin.
#pragma once

#include <QPainter>

#include <array>
#include <functional>
#include <memory>

#include "MenuPageLayout.h"
#include "MenuTemplate.h"

class MenuTemplateMulti : public MenuTemplate {
public:
    // Logged when a thumbnail frame has no room to be drawn.
    static constexpr const char* kBadSizeLog = "-- Bad Size --";
    // Room around a thumbnail that a frame may draw into.
    static constexpr double kFrameMargin = 20;
    // Frame and background styles of the variant values.
    static constexpr const char* kFrameDouble = "double";
    static constexpr const char* kFramePadded = "padded";
    static constexpr const char* kBackgroundTypeImage = "image";
    static constexpr const char* kBackgroundTypeRadial = "radial";

    using MenuTemplate::MenuTemplate;

    // A private copy with the same theme, variant, page and rectangles, for a renderer that lays
    // out and draws on another thread while this object stays with the views.
    std::unique_ptr<MenuTemplateMulti> copy() const;

    // ---- Layout ----
    void setMovieCount(int count);
    int getMovieCount() const;
    // A consistent copy of the layout state, for work that asks many questions in a row.
    MenuPageLayout pageLayout() const;
    void calculateGridRows(int& rows, int& columns) const;
    void calculateRow(int& row, int& column, int index) const;
    Rect getMovieRect(int index) const;
    Rect getTitleRectForBounds(const Rect& bounds) const;
    Rect getThumbRectForBounds(const Rect& bounds, const Size& thumbSize = MenuPageLayout::kThumbSize) const;
    // The thumbnail of movie i in its cell, for the 16:9 thumbnail size.
    Rect getMovieThumbRect(int index) const;
    // Answers true when the row or column differs from the pending drop's.
    bool setDropRow(int row, int column);
    void clearDrop();
    Point getInsertPoint() const;
    void getJoinButtonsFor(int button, int& up, int& down, int& left, int& right) const;

    // ---- Drawing ----
    // Background by "background-type", the DVD title when `title` is not null, then the
    // decorations, into r. The title sits at "text.rect" in page units whatever r is, so draw the
    // page at its base size (scaling, if need be, with the painter's transform).
    void drawBackground(QPainter& painter, double pageHeight, const Rect& r,
                        const QString& title = QString()) const;
    // A movie title centred in r; `highlight` changes nothing.
    void drawThumbTitle(QPainter& painter, double pageHeight, const QString& title, const Rect& r,
                        bool highlight) const;
    // The frame around a thumbnail rectangle, cut off kFrameMargin units outside it.
    void drawThumbFrame(QPainter& painter, double pageHeight, const Rect& thumb, bool highlight) const;

    // Receives the highlight palette: index and colour (alpha is in the alphas array).
    using PaletteSetter = std::function<void(unsigned index, const QColor& colour)>;
    // The highlight image of every movie of the last setMovieCount at the DVD frame size s, in
    // RGBA8888 with row 0 at the top, holding only four pixel values: transparent, pure green
    // (a line outside and on each thumbnail's edge), pure red (the band between) and black (the
    // thumbnail's inside). Sets palette entries 3, 4, 5 (border), 9 (fill), 10, 11 (select) with
    // alpha 1.0 and entry 0 black with alpha 0.0; leaves the other entries alone.
    QImage makeHighlightsImage(const Size& s, const PaletteSetter& setColour,
                               std::array<double, 16>& alphas) const;

    // The four pixel values of a highlight image, as RGBA8888 bytes read as one 32-bit word.
    static QRgb highlightTransparent() { return qRgba(0, 0, 0, 0); }
    static QRgb highlightGreen() { return qRgba(0, 255, 0, 255); }
    static QRgb highlightRed() { return qRgba(255, 0, 0, 255); }
    static QRgb highlightBlack() { return qRgba(0, 0, 0, 255); }

private:
    void drawCentredText(QPainter& painter, double pageHeight, const QString& text, const Point& centre,
                         const std::optional<QFont>& font, const QColor& colour) const;
};
