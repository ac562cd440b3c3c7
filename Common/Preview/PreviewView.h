// The screen of the simulated DVD player. Inside the bezel it shows "Loading" while the title
// previews and the preview menu movie are prepared, then the disc's menu the way a DVD player
// would: the looping menu movie under the menu page with the selected title's frame highlighted.
// The remote panel, the arrow keys and the mouse move the selection; Play shows the selected
// title's preview, and the title's end brings the menu back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "MenuPageLayout.h"
#include "MenuPreviewSource.h"
#include "PlaybackLayer.h"
#include "PreviewGeometry.h"
#include "PreviewProjectSource.h"
#include "TitlePreview.h"

class NotificationCenter;
class Settings;

// Everything runs on the main thread: the poll timer, events, the layer's reports and drawing.
class PreviewView : public QWidget, private PlaybackLayer::Listener {
    Q_OBJECT

public:
    enum Stage : int32_t {
        StageLoading = 0, // "Loading": previews and menu movie not ready
        StageError = 1,   // "Error": a title preview or the menu movie failed
        StageMenu = 2,    // the menu movie looping under the menu page
        StagePlaying = 3, // a title playing
    };

    enum RemoteButton : int {
        RemotePlay = 0,
        RemoteStop = 1,
        RemotePause = 2,
        RemoteForward = 3,
        RemoteBack = 4,
        RemoteMenu = 5,
        RemoteQuit = 6,
        RemoteLeft = 7,
        RemoteRight = 8,
        RemoteUp = 9,
        RemoteDown = 10,
    };

    // The controller's list of title previews in project order; the view keeps a reference to it.
    using Previews = std::vector<std::unique_ptr<TitlePreview>>;

    // Log lines.
    static constexpr const char* kMovieTimerLog = "movieTimer";
    static constexpr const char* kShowMenuLog = "showMenu";
    static constexpr const char* kShowMovieLog = "showMovie %s";
    static constexpr const char* kMovieEndLog = "movieEnd";
    static constexpr const char* kDrawingLog = "Drawing Preview Background %i";
    static constexpr const char* kDrawLayerLog = "drawLayer";
    static constexpr const char* kMissingFileLog = "Preview file %s is missing or empty";
    static constexpr const char* kPlaybackFailedLog = "Cannot play %s: %s";

    // Picture texts and their font.
    static constexpr const char* kLoadingText = "Loading";
    static constexpr const char* kErrorText = "Error";
    static constexpr const char* kTextFont = "Courier New";
    static constexpr int kTextPixelSize = 22;
    static constexpr const char* kBezelImage = "preview-bezel.png";

    // The first poll after a start, and every later one.
    static constexpr int kFirstPollMs = 100;
    static constexpr int kPollMs = 200;
    // The thumbnail aspect the page is laid out for.
    static constexpr Size kThumbSize = MenuPageLayout::kThumbSize;
    static constexpr double kFastRate = 4.0;

    // `pmaker` renders the menu movie (a PreviewMaker unless given); the layer is a QtPlaybackLayer
    // unless given; the settings and the center are the process-wide ones unless given (not owned).
    explicit PreviewView(std::unique_ptr<MenuPreviewSource> pmaker = {},
                         std::unique_ptr<PlaybackLayer> layer = {}, Settings* settings = nullptr,
                         NotificationCenter* center = nullptr, QWidget* parent = nullptr);
    ~PreviewView() override;

    // The document's production object; not owned.
    PreviewProjectSource* getMaker() const { return maker; }
    void setMaker(PreviewProjectSource* value) { maker = value; }
    // The sender of "hidePreview" for the Escape key: the view's owner (the controller).
    void setOwner(const void* value) { owner = value; }

    // Starts the player from StageLoading with the maker's project and the title previews, which
    // must outlive the player's use of them.
    virtual void startMovie(PreviewProjectSource* maker, const Previews& previews);
    // The project changed: the menu movie is brought up to date in the background.
    virtual void previewChange(PreviewProjectSource* maker);
    // One remote button (RemoteButton).
    virtual void onButton(int code);

    // The steps of the player.
    void showMenu();
    void showMovie(int index);
    void movieTimer();
    void onMovieEnd(uint64_t generation);
    void makeBackgroundImage();
    // Marks the picture and the overlay for drawing after a change of state.
    void redisplay();

    // State, for the controller and tests.
    int32_t getStage() const { return stage; }
    int32_t getSelectedIndex() const { return selectedIndex; }
    QString getMenuMovieName() const { return menuMovieName; }
    const QImage& getBackground() const { return background; }
    const QImage& getBackgroundHi() const { return background_hi; }
    const preview::ThumbRects& getThumbRects() const { return thumbRects; }
    int getThumbCount() const { return thumbCount; }
    Rect getBaseRect() const { return baseRect; }
    Rect getMenuRect() const { return menuRect; }
    // Where the layer's picture goes (y-up): menuRect, or the title frame while a title plays.
    Rect getMovieFrame() const { return movieFrame; }
    const QImage& getLatestFrame() const { return latestFrame; }
    // The menu page as the overlay shows it over the menu movie, menuRect's size: the page with
    // its holes and the selected title's frame highlighted; null without page images.
    QImage overlayImage() const;
    bool isPolling() const { return pollTimer.isActive(); }
    PlaybackLayer& layer() { return *movieLayer; }

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void playbackFrame(uint64_t generation, const QImage& frame) override;
    void playbackEnded(uint64_t generation) override;
    void playbackFailed(uint64_t generation, const QString& reason) override;

    // The titles the player can show: previews that have a thumbnail on the page.
    int titleCount() const;
    const DVDProject* project() const;
    MenuTemplateMulti* menuTemplate() const;
    void schedulePoll(int ms);
    void showError();
    void stopPlayback();
    // Stops polling and playback, back to StageLoading.
    void quit();
    void menuNeighbour(bool up);
    // The file exists and is not empty: a production empties the scratch folder, so a preview
    // file may have gone since it was made.
    static bool usableFile(const QString& path);

    PreviewProjectSource* maker = nullptr; // not owned
    std::unique_ptr<MenuPreviewSource> pmaker;
    bool bFinishedMenu = false;
    QString menuMovieName;
    QImage background;    // the page at base size, frames plain, thumbnail areas transparent
    QImage background_hi; // the same with every frame highlighted
    preview::ThumbRects thumbRects{};
    int thumbCount = 0; // entries of thumbRects made for the present page
    MenuPageLayout pageLayout;
    Rect baseRect;
    Rect menuRect = preview::kMenuRect;
    std::unique_ptr<PlaybackLayer> movieLayer;
    const Previews* moviepreviews = nullptr; // the controller's list
    int32_t stage = StageLoading;
    int32_t selectedIndex = 0;

    Rect movieFrame = preview::kMenuRect;
    QImage latestFrame; // only the latest frame is kept; painting never waits for one
    // The overlay as last drawn, for the selection it was drawn with; dropped with the page images.
    mutable QImage overLayer;
    mutable int32_t overLayerSelection = -1;
    // Drawing after a change of state is logged; drawing a new frame of the movie is not.
    bool logNextPaint = true;
    QTimer pollTimer;
    Settings& settings;
    NotificationCenter& center;
    const void* owner = this;
};
