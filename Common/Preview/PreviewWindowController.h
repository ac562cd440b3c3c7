// The document's handle on the preview player: one title preview per movie of the project in
// project order, following every change of the document's movie list, the player window opened
// over the document with the remote panel beside it, and the remote's buttons turned into the
// player's button codes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QList>
#include <QString>

#include "PreviewProjectSource.h"
#include "PreviewView.h"
#include "RemoteButtons.h"
#include "TitlePreview.h"

class NotificationCenter;
class PreviewWindow;
class QWidget;
class RemoteWindow;

// Lives on the main thread, as long as its document.
class PreviewWindowController {
public:
    using TitlePreviewFactory = std::function<std::unique_ptr<TitlePreview>()>;

    static constexpr const char* kBadIndexLog = "Preview: %s refused: index %d outside the %d titles";
    static constexpr const char* kBadMoveLog = "Preview: moving titles refused: %s";

    // `view` is the player (a PreviewView on a PreviewMaker and the Qt playback layer unless
    // given); each added movie gets a MoviePreview unless `previews` makes the title previews;
    // the center is the process-wide one unless given (not owned). Both windows start hidden.
    explicit PreviewWindowController(std::unique_ptr<PreviewView> view = {},
                                     TitlePreviewFactory previews = {}, NotificationCenter* center = nullptr);
    ~PreviewWindowController();
    PreviewWindowController(const PreviewWindowController&) = delete;
    PreviewWindowController& operator=(const PreviewWindowController&) = delete;

    PreviewWindow* window() const { return previewWindow.get(); }
    RemoteWindow* remotewindow() const { return remotewindow2.get(); }
    PreviewView* previewView() const { return previewview; }

    // The document's production object; not owned, it outlives the controller.
    PreviewProjectSource* getMaker() const { return maker; }
    void setMaker(PreviewProjectSource* value) { maker = value; }

    // The title previews in project order: the list the player holds while it plays.
    const PreviewView::Previews& moviePreviews() const { return moviepreviews; }

    // Each mirrors one change of the document's movie list, then lets the player bring its menu
    // movie up to date. An index outside the list is refused with a log line (false).
    bool addMovie(const QString& path, int32_t index);
    // Removing a preview stops its conversion.
    bool removeMovieAtIndex(int32_t index);
    // The shared reorder rule (moveIndexes) of the maker and the authoring view.
    bool moveMovies(const QList<int>& indexes, int32_t target);
    // The theme, title display, soundtrack or volume changed.
    void previewChange();

    // Opens the player over the document window: the preview window centred on it, the remote
    // beside, the player started; the document window is hidden.
    void showPreview(QWidget* documentWindow);

    // The remote panel's actions.
    void onPlay();
    void onStop();
    void onPause();
    void onForward();
    void onBack();
    void onMenu();
    // Quit, then "hidePreview" with the controller as sender and no user info.
    void onQuit();
    void onLeft();
    void onRight();
    void onUp();
    void onDown();
    void onEnter();
    // The action of that remote button.
    void onRemote(remote::Action action);

private:
    NotificationCenter& center;
    PreviewProjectSource* maker = nullptr;
    TitlePreviewFactory previewFactory;
    // Declared before the windows: the player refers to it until the windows are gone.
    PreviewView::Previews moviepreviews;
    PreviewView* previewview = nullptr; // owned by its window
    std::unique_ptr<PreviewWindow> previewWindow;
    std::unique_ptr<RemoteWindow> remotewindow2;
};
