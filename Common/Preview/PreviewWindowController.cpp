#include "PreviewWindowController.h"

#include <QWidget>

#include <numeric>
#include <stdexcept>
#include <vector>

#include "MarlExt.h"
#include "MarlLog.h"
#include "MoviePreviewTitle.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PreviewGeometry.h"
#include "PreviewWindow.h"
#include "RemoteView.h"
#include "RemoteWindow.h"

PreviewWindowController::PreviewWindowController(std::unique_ptr<PreviewView> view,
                                                 TitlePreviewFactory previews, NotificationCenter* center_)
    : center(center_ ? *center_ : NotificationCenter::defaultCenter()),
      previewFactory(previews ? std::move(previews) : [] { return std::make_unique<MoviePreviewTitle>(); }) {
    if (!view) view = std::make_unique<PreviewView>();
    previewview = view.get();
    previewWindow = std::make_unique<PreviewWindow>(view.release());
    previewview->setOwner(this);
    remotewindow2 = std::make_unique<RemoteWindow>();
    QObject::connect(remotewindow2->remoteView(), &RemoteView::pressed, previewview,
                     [this](remote::Action action) { onRemote(action); });
}

PreviewWindowController::~PreviewWindowController() {
    remotewindow2.reset();
    previewWindow.reset(); // the player first, then the list it refers to
}

// ---- The movie list ----

bool PreviewWindowController::addMovie(const QString& path, int32_t index) {
    if (index < 0 || size_t(index) > moviepreviews.size()) {
        appLog(kBadIndexLog, "adding a title", index, int(moviepreviews.size()));
        return false;
    }
    std::unique_ptr<TitlePreview> preview = previewFactory();
    preview->setMovieFile(path);
    moviepreviews.insert(moviepreviews.begin() + index, std::move(preview));
    previewChange();
    return true;
}

bool PreviewWindowController::removeMovieAtIndex(int32_t index) {
    if (index < 0 || size_t(index) >= moviepreviews.size()) {
        appLog(kBadIndexLog, "removing a title", index, int(moviepreviews.size()));
        return false;
    }
    moviepreviews.erase(moviepreviews.begin() + index);
    previewChange();
    return true;
}

bool PreviewWindowController::moveMovies(const QList<int>& indexes, int32_t target) {
    // The rule moves positions; the previews follow the positions' new order.
    std::vector<size_t> order(moviepreviews.size());
    std::iota(order.begin(), order.end(), size_t(0));
    try {
        moveIndexes(order, indexes, target);
    } catch (const std::out_of_range& error) {
        appLog(kBadMoveLog, error.what());
        return false;
    }
    PreviewView::Previews moved;
    moved.reserve(order.size());
    for (const size_t from : order)
        moved.push_back(std::move(moviepreviews[from]));
    // The same container, refilled: the player holds a reference to it.
    moviepreviews = std::move(moved);
    previewChange();
    return true;
}

void PreviewWindowController::previewChange() {
    previewview->previewChange(maker);
}

// ---- Opening the player ----

void PreviewWindowController::showPreview(QWidget* documentWindow) {
    if (documentWindow) {
        const QRect d = documentWindow->frameGeometry();
        const preview::WindowPlacement place = preview::placePreviewWindows(
            {double(d.x()), double(d.y()), double(d.width()), double(d.height())},
            {double(previewWindow->width()), double(previewWindow->height())},
            {double(remotewindow2->width()), double(remotewindow2->height())});
        previewWindow->move(int(place.preview.x), int(place.preview.y));
        remotewindow2->move(int(place.remote.x), int(place.remote.y));
    }
    previewview->startMovie(maker, moviepreviews);
    previewWindow->show();
    remotewindow2->show();
    if (documentWindow) documentWindow->hide();
    previewview->update();
    remotewindow2->raise();
    previewWindow->raise();
    previewWindow->activateWindow();
    previewview->setFocus(Qt::ActiveWindowFocusReason);
}

// ---- The remote ----

void PreviewWindowController::onPlay() {
    previewview->onButton(PreviewView::RemotePlay);
}
void PreviewWindowController::onStop() {
    previewview->onButton(PreviewView::RemoteStop);
}
void PreviewWindowController::onPause() {
    previewview->onButton(PreviewView::RemotePause);
}
void PreviewWindowController::onForward() {
    previewview->onButton(PreviewView::RemoteForward);
}
void PreviewWindowController::onBack() {
    previewview->onButton(PreviewView::RemoteBack);
}
void PreviewWindowController::onMenu() {
    previewview->onButton(PreviewView::RemoteMenu);
}
void PreviewWindowController::onQuit() {
    previewview->onButton(PreviewView::RemoteQuit);
    center.post(notifications::kHidePreview, this);
}
void PreviewWindowController::onLeft() {
    previewview->onButton(PreviewView::RemoteLeft);
}
void PreviewWindowController::onRight() {
    previewview->onButton(PreviewView::RemoteRight);
}
void PreviewWindowController::onUp() {
    previewview->onButton(PreviewView::RemoteUp);
}
void PreviewWindowController::onDown() {
    previewview->onButton(PreviewView::RemoteDown);
}
void PreviewWindowController::onEnter() {
    previewview->onButton(PreviewView::RemotePlay);
}

void PreviewWindowController::onRemote(remote::Action action) {
    using remote::Action;
    switch (action) {
    case Action::Play:
        onPlay();
        break;
    case Action::Stop:
        onStop();
        break;
    case Action::Pause:
        onPause();
        break;
    case Action::Forward:
        onForward();
        break;
    case Action::Back:
        onBack();
        break;
    case Action::Menu:
        onMenu();
        break;
    case Action::Quit:
        onQuit();
        break;
    case Action::Left:
        onLeft();
        break;
    case Action::Right:
        onRight();
        break;
    case Action::Up:
        onUp();
        break;
    case Action::Down:
        onDown();
        break;
    case Action::Enter:
        onEnter();
        break;
    }
}
