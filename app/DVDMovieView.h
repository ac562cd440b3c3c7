// One movie of the project on the authoring canvas, exactly where the menu page will show it: the
// thumbnail in the theme's frame ("Loading..." until it exists), the title as an editable field
// below it while the theme shows titles, and a remove button at the thumbnail's top right.
//
// The tile never changes the project: clicks, drags and keys go to its canvas (MovieCanvas, its
// parent widget), title edits and remove clicks become notifications with the canvas as sender.
//
// Geometry is the template's, y up in tile coordinates; it is flipped to Qt's y-down only where a
// rectangle is painted or given to a child widget.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

#include "SizeCalc.h"

class DVDTextField;
class MenuTemplateMulti;
class MovieCanvas;
class SmallButton;

class DVDMovieView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kRemoveImage = "remove-movie.png";
    static constexpr const char* kLoadingText = "Loading...";
    static constexpr const char* kLoadingFont = "Arial Bold";
    static constexpr int kMaxLoadingFontSize = 24;
    static constexpr const char* kKeyLog = "DVDMovieView Key Pressed = %i";
    // Thumbnails are laid out for a 16:9 picture.
    static constexpr Size kThumbLayoutSize{1920, 1080};
    static constexpr int kRemoveButtonSize = 20;
    static constexpr int kRemoveButtonInset = 5;

    explicit DVDMovieView(QWidget* parent = nullptr);
    ~DVDMovieView() override;

    // ---- Pure geometry (y up) ----
    // The part of an image drawn into the thumbnail rectangle t: cropped around the centre to t's
    // aspect, y counted from the image's bottom. Empty for an empty image or rectangle.
    static Rect thumbSourceRect(double imageWidth, double imageHeight, const Rect& t);
    // The pixel size of "Loading..." in a thumbnail rectangle that high; 0 draws no text.
    static int loadingFontSize(double thumbHeight);
    // The remove button: 20 by 20, inset 5 from the top right of t.
    static Rect removeButtonFrame(const Rect& t);
    // The title field's pixel size for a title rectangle that high; 0 when the template gives
    // no font or no title height.
    static int titleFontSize(double titleHeight, double templateTitleHeight, double templateFontSize);

    // ---- What the canvas sets ----
    // Not owned; the document's template outlives its canvas and tiles.
    void setMtemplate(const MenuTemplateMulti* mtemplate);
    const MenuTemplateMulti* mtemplate() const { return mtemplate_; }
    void setIndex(int index) { index_ = index; }
    int index() const { return index_; }
    void setBLoaded(bool loaded) { bLoaded_ = loaded; }
    bool bLoaded() const { return bLoaded_; }
    void setImgThumb(const QImage& image) { imgThumb_ = image; }
    QImage imgThumb() const { return imgThumb_; }
    // Shown as given ("&" included); a null string shows as empty. Posts nothing.
    void setTitle(const QString& title);
    QString title() const;
    void setHighlight(bool highlight);
    bool bHighlight() const { return bHighlight_; }
    // Input is accepted only while enabled; the title field and the remove button follow. The
    // widget itself stays enabled so that keys still reach the canvas.
    void setEnabled(bool enabled);
    bool bEnabled() const { return bEnabled_; }

    // The canvas this tile sits on; null when its parent is none.
    MovieCanvas* dvdview() const;

    // Brings the title field and the remove button to the template's current geometry (done at
    // every drawing and resize; callable when a template change must show before the next one).
    void layoutControls();

    // For the canvas's layout and for tests: the child controls and the last font size given.
    DVDTextField* titleField() const { return titleField_.get(); }
    SmallButton* removeButton() const { return btnRemoveThumb; }
    bool titleFieldShown() const;
    double fontSize() const { return fontSize_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Rect bounds() const { return {0, 0, double(width()), double(height())}; }
    Rect thumbRect() const;
    Rect titleRect() const;
    void onRemoveMovie();
    void titleChanged(const QString& text);

    bool bEnabled_ = true;
    std::unique_ptr<DVDTextField> titleField_; // a child only while the theme shows titles
    const MenuTemplateMulti* mtemplate_ = nullptr;
    double fontSize_ = -1;                 // -1 until the first drawing sets the font
    SmallButton* btnRemoveThumb = nullptr; // child widget, deleted with the tile
    bool bHighlight_ = false;
    int index_ = 0;
    bool bLoaded_ = false;
    QImage imgThumb_;

    QPoint pressPosition;
    bool bPressed = false;
    bool bDragStarted = false;
};
