// The authoring canvas: a live picture of the chosen theme's menu page fitted into the view, the DVD
// title editable in place, and one movie tile per movie where the page will show it.
//
// The canvas never changes the project. Selection stays here; Delete, title edits (and dropped or
// reordered files) become notifications with the canvas as sender, and the document answers by
// calling the canvas back to insert, move, remove and fill tiles.
//
// Geometry is y-up as the template gives it: the page maps through a PageTransform into the view's
// y-up space, tile rectangles are snapped there, and only then flipped into Qt's top-left widget
// coordinates.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

#include "MovieCanvas.h"
#include "NotificationCenter.h"
#include "PageTransform.h"
#include "SizeCalc.h"

class DVDMovieView;
class DVDTextField;
class InsertView;
class MenuTemplateMulti;
class QDrag;
class QDropEvent;
class QMimeData;

class DVDView : public QWidget, public MovieCanvas {
    Q_OBJECT

public:
    static constexpr const char* kDefaultTitle = "My Great DVD Title";
    // The title's font until the first drawing gives it the template's.
    static constexpr const char* kInitialTitleFont = "Arial Bold Italic";
    static constexpr int kInitialTitleFontSize = 40;
    static constexpr const char* kOverlayImage = "overlay-instructions.png";
    // A new tile grows out of a square this big at the centre of its cell.
    static constexpr double kGrowStartSide = 60;
    static constexpr int kAnimationMs = 250;
    static constexpr const char* kTransformLog = "Transform = %s = %s";
    static constexpr const char* kKeyLog = "Key Pressed = %i";
    static constexpr const char* kBadIndexLog = "DVDView: no tile %i to %s";
    static constexpr const char* kURLLog = "URL: %s";
    // A drag carrying a movie is refused once the project holds this many.
    static constexpr int kMaxMovies = 16;

    // The two drops that cannot be taken, each with one button.
    static constexpr const char* kPhotoAlertTitle = "Cannot import photos";
    static constexpr const char* kPhotoAlertText =
        "You cannot add photos to Tavlo Pro directly. You need to "
        "export a slideshow from iPhoto and add that to Tavlo Pro.";
    static constexpr const char* kDiskImageAlertTitle = "Cannot import disk image";
    static constexpr const char* kDiskImageAlertText =
        "You cannot add disk images to Tavlo Pro directly. You "
        "need open the disk image and find the video files.";
    static constexpr const char* kAlertButton = "OK";

    // The drag picture: thumbnails 96 x 54, each next one 12 right and 6 down.
    static constexpr int kDragThumbWidth = 96;
    static constexpr int kDragThumbHeight = 54;
    static constexpr int kDragStepX = 12;
    static constexpr int kDragStepY = 6;

    explicit DVDView(QWidget* parent = nullptr);
    ~DVDView() override;

    // ---- Media-file tests (a path or a URL, by its lower-cased extension) ----
    // Files the application takes at all.
    static bool checkExtension(const QString& pathOrUrl);
    static bool checkExtension(const QUrl& url);
    static bool isAudio(const QString& pathOrUrl);
    static bool isAudio(const QUrl& url);
    // Every file the application takes may hold a movie.
    static bool isVideo(const QString& pathOrUrl);
    static bool isVideo(const QUrl& url);
    static bool isPhotoExtension(const QString& pathOrUrl);
    static bool isPhotoExtension(const QUrl& url);
    static bool isDiskImageExtension(const QString& pathOrUrl);
    static bool isDiskImageExtension(const QUrl& url);
    // The lower-cased extension of a path or of a URL's path; empty when it has none.
    static QString lowerExtension(const QString& pathOrUrl);

    // ---- Pure geometry (y up) ----
    // The square a new tile starts from: kGrowStartSide on each side, centred in its cell r.
    static Rect growStartRect(const Rect& r);
    // The marker's frame, its own size, centred on a view point.
    static Rect markerRect(const Point& centre);
    // Selection after a click on tile `clicked` of `selected`: `toggle` is Command or Shift alone.
    static std::vector<bool> selectionAfterClick(std::vector<bool> selected, int clicked, bool toggle);
    // Command (Ctrl here) or Shift alone among the modifiers; the keypad flag does not count.
    static bool isToggleClick(Qt::KeyboardModifiers modifiers);

    // Where a drop at point p (view space, y up) goes in, over the tiles' rectangles in tile
    // order: the insertion index, and the grid row and column of the cell that opens there.
    struct DropPosition {
        int index = 0;
        int row = -1;
        int column = -1;
        bool operator==(const DropPosition&) const = default;
    };
    static DropPosition getDropRow(const std::vector<Rect>& tiles, const Point& p);

    // ---- Pasteboard kinds of a drag ----
    // Local file URLs are the file names; every other URL is a URL string; text, line by line,
    // is the strings (this canvas's own tile drags carry the titles so).
    static QStringList fileNames(const QMimeData* data);
    static QStringList urlStrings(const QMimeData* data);
    static QStringList strings(const QMimeData* data);
    // The picture of a drag of these thumbnails (a null one draws a black plate), the first at the
    // top left, the others fanning out towards the lower right.
    static QImage dragPicture(const std::vector<QImage>& thumbs);

    // Runs a drag to its end and answers how it ended. The default is QDrag::exec, which blocks
    // in a loop of its own; tests put in one that sends the drag's events and returns.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    void setDragRunner(DragRunner runner) { dragRunner = std::move(runner); }
    // The tiles of this canvas's drag under way; empty otherwise.
    std::vector<DVDMovieView*> draggedTiles() const;

    // ---- Animations ----
    // One switch for every canvas: off, each layout pass puts the tiles at once where they end.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    // ---- What the document calls ----
    // Binds the page (not owned; the document's template outlives the canvas) and makes the title
    // field and the insertion marker. Only the first call counts.
    void setTemplate(MenuTemplateMulti* mtemplate);
    MenuTemplateMulti* mtemplate() const { return mtemplate_; }
    // Sets the title field's text without posting; a null string shows as "".
    void setTitle(const QString& title);
    QString getTitle() const;
    int movieCount() const { return int(frames.size()); }
    // Appends loading tiles until there are n; never removes any.
    void setCount(int n);
    // A new loading tile at position i (0 to movieCount()).
    void insertMovieAt(int i);
    // The tiles at `indexes` move together before the tile that stood at `target` (moveIndexes).
    void moveMovies(const std::vector<int>& indexes, int target);
    void removeMovie(int i);
    void removeAllMovies();
    // Tile i back to loading: no thumbnail, the title shown.
    void setLoading(int i, const QString& title);
    // Tile i loaded with its thumbnail; the size is not needed, the image has one.
    void setLoaded(int i, const QImage& thumb, const Size& thumbSize = {});
    // Off while a burn runs: input is ignored, the title field and every tile are disabled. The
    // widget itself stays enabled.
    void setEnabled(bool enabled);
    bool bEnabled() const { return bEnabled_; }
    // Hides the instructions picture for good.
    void removeOverlay();
    bool overlayShown() const { return bShowOverlay; }
    // The layout pass: every tile to its cell of the page, the marker to the insertion point.
    void resetFrames(bool animated);

    // ---- State, for the document and tests ----
    const PageTransform& transform() const { return transform_; }
    double scale() const { return transform_.scale; }
    DVDMovieView* tile(int i) const;
    // Where each tile ends up (view space, y up, snapped): the last layout pass's targets.
    const std::vector<Rect>& targetFrames() const { return targets; }
    // Tile i's target as Qt widget geometry.
    QRect targetGeometry(int i) const;
    DVDTextField* titleField() const { return title; }
    InsertView* insertMarker() const { return insertView; }
    std::vector<int> selectedIndexes() const;

    // ---- MovieCanvas: what the tiles call ----
    void movieClicked(DVDMovieView* tile, QMouseEvent* event) override;
    void movieDragged(DVDMovieView* tile, QMouseEvent* event) override;
    void keyDown(QKeyEvent* event) override;
    const void* notificationSender() const override { return static_cast<const DVDView*>(this); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isOwnDrag(const QDropEvent* event) const;
    Point dropPoint(const QDropEvent* event) const;
    // Sets the template's drop cell; an animated pass when that changed it.
    void setDropCell(int row, int column);
    // After the drop event has returned: no nested loop inside a drop.
    void alertLater(const char* title, const char* message);
    void calculateTransform();
    Rect transformRect(const Rect& r) const;
    // The title field at the page's title rectangle, in the template's font scaled to the view.
    void layoutTitle();
    DVDMovieView* makeTile();
    // The list changed: indexes, transform and an animated pass.
    void tilesChanged();
    int indexOf(const DVDMovieView* tile) const;
    bool validIndex(int i, const char* operation) const;
    void placeTile(DVDMovieView* tile, const Rect& target, bool animated);
    void titleChanged(const QString& text);
    void startEdit();

    std::vector<DVDMovieView*> frames; // child widgets, in project order
    std::vector<Rect> targets;         // parallel to frames after each layout pass
    MenuTemplateMulti* mtemplate_ = nullptr;
    PageTransform transform_;
    DVDTextField* title = nullptr;    // child widget, made by setTemplate
    InsertView* insertView = nullptr; // child widget, made by setTemplate
    bool bEnabled_ = true;
    bool bShowOverlay = true;
    std::vector<QPointer<DVDMovieView>> dragged; // the own drag's tiles, in tile order
    bool bDragHasMovie = false;
    bool bDragHasSomething = false;
    QPointer<QDrag> activeDrag; // the own drag, while its runner runs
    DragRunner dragRunner;
    NotificationCenter::Token titleClicked;
};
