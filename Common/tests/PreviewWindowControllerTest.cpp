#include "PreviewWindowController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>

#include "AppResources.h"
#include "GeometryPrint.h"
#include "LogCapture.h"
#include "MarlExt.h"
#include "MediaTools.h"
#include "MoviePreviewTitle.h"
#include "NotificationNames.h"
#include "PreviewHarness.h"
#include "PreviewWindow.h"
#include "QtMediaProbe.h"
#include "RemoteView.h"
#include "RemoteWindow.h"

namespace {

TEST(PreviewPlacement, CentredOnTheDocumentWithTheRemoteBeside) {
    const Rect document{100, 100, 1200, 800};
    const preview::WindowPlacement place = preview::placePreviewWindows(document, {968, 608}, {200, 400});
    EXPECT_EQ(place.preview, (Point{216, 196}));
    EXPECT_EQ(place.remote, (Point{1204, 300}));

    // The same measured from the top of a screen: flip the document, place, flip the answers.
    const double screen = 1000;
    const Rect flipped = flipRect(document, screen);
    const preview::WindowPlacement down = preview::placePreviewWindows(flipped, {968, 608}, {200, 400});
    EXPECT_EQ(flipRect({down.preview.x, down.preview.y, 968, 608}, screen), (Rect{216, 196, 968, 608}));
    EXPECT_EQ(flipRect({down.remote.x, down.remote.y, 200, 400}, screen), (Rect{1204, 300, 200, 400}));
}

// Records what the controller asks of its player, on a fake layer and renderer.
class RecordingView : public PreviewView {
public:
    RecordingView()
        : PreviewView(std::make_unique<test::FakeMenuPreviewSource>(),
                      std::make_unique<test::FakePlaybackLayer>()) {}

    void startMovie(PreviewProjectSource* maker_, const Previews& previews) override {
        starts.push_back({maker_, &previews});
    }
    void previewChange(PreviewProjectSource* maker_) override { changes.push_back(maker_); }
    void onButton(int code) override { codes.push_back(code); }

    struct Start {
        PreviewProjectSource* maker;
        const Previews* previews;
    };
    std::vector<Start> starts;
    std::vector<PreviewProjectSource*> changes;
    std::vector<int> codes;
};

class PreviewController : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication();
        auto recording = std::make_unique<RecordingView>();
        view = recording.get();
        controller = std::make_unique<PreviewWindowController>(
            std::move(recording), [] { return std::make_unique<test::FakeTitlePreview>(); }, &center);
        controller->setMaker(&maker);
    }

    QStringList sources() const {
        QStringList list;
        for (const auto& preview : controller->moviePreviews())
            list << static_cast<test::FakeTitlePreview&>(*preview).source;
        return list;
    }

    NotificationCenter center;
    test::FakeProjectSource maker{3};
    RecordingView* view = nullptr;
    std::unique_ptr<PreviewWindowController> controller;
};

TEST_F(PreviewController, TheListFollowsTheDocumentsMovies) {
    EXPECT_TRUE(controller->moviePreviews().empty());
    EXPECT_TRUE(controller->addMovie("/m/a.mov", 0));
    EXPECT_TRUE(controller->addMovie("/m/c.avi", 1));
    EXPECT_TRUE(controller->addMovie("/m/b.mp4", 1));
    EXPECT_EQ(sources(), (QStringList{"/m/a.mov", "/m/b.mp4", "/m/c.avi"}));
    EXPECT_EQ(view->changes, (std::vector<PreviewProjectSource*>(3, &maker)));

    // Titles 0 and 1 moved to the end: the order the maker and the authoring view get by the same rule.
    QStringList makersOrder = sources();
    moveIndexes(makersOrder, QList<int>{0, 1}, 3);
    EXPECT_TRUE(controller->moveMovies({0, 1}, 3));
    EXPECT_EQ(sources(), makersOrder);
    EXPECT_EQ(sources(), (QStringList{"/m/c.avi", "/m/a.mov", "/m/b.mp4"}));

    EXPECT_TRUE(controller->removeMovieAtIndex(1));
    EXPECT_EQ(sources(), (QStringList{"/m/c.avi", "/m/b.mp4"}));
    controller->previewChange();
    EXPECT_EQ(view->changes.size(), 6u);

    // The player is given the controller's own list, not a copy.
    QWidget document;
    controller->showPreview(&document);
    ASSERT_EQ(view->starts.size(), 1u);
    EXPECT_EQ(view->starts[0].previews, &controller->moviePreviews());
    EXPECT_EQ(view->starts[0].maker, &maker);
}

TEST_F(PreviewController, IndexesOutsideTheListAreRefused) {
    controller->addMovie("/m/a.mov", 0);
    controller->addMovie("/m/b.mov", 1);
    view->changes.clear();
    test::LogCapture log;
    EXPECT_FALSE(controller->addMovie("/m/x.mov", 3));
    EXPECT_FALSE(controller->addMovie("/m/x.mov", -1));
    EXPECT_FALSE(controller->removeMovieAtIndex(2));
    EXPECT_FALSE(controller->removeMovieAtIndex(-1));
    EXPECT_FALSE(controller->moveMovies({0, 2}, 1));
    EXPECT_FALSE(controller->moveMovies({0}, 3));
    EXPECT_FALSE(controller->moveMovies({-1}, 0));
    EXPECT_EQ(sources(), (QStringList{"/m/a.mov", "/m/b.mov"}));
    EXPECT_TRUE(view->changes.empty());
    EXPECT_EQ(log.lines().filter("refused").size(), 7);
}

TEST_F(PreviewController, RemoteActionsSendTheirCodes) {
    const Notification* seen = nullptr;
    Notification hide;
    int hides = 0;
    auto token = center.addObserver(notifications::kHidePreview, nullptr, [&](const Notification& n) {
        hide = n;
        seen = &hide;
        ++hides;
        EXPECT_EQ(view->codes.back(), PreviewView::RemoteQuit); // quit first
    });
    using Action = void (PreviewWindowController::*)();
    const struct {
        Action action;
        int code;
    } table[] = {
        {&PreviewWindowController::onPlay, 0},  {&PreviewWindowController::onStop, 1},
        {&PreviewWindowController::onPause, 2}, {&PreviewWindowController::onForward, 3},
        {&PreviewWindowController::onBack, 4},  {&PreviewWindowController::onMenu, 5},
        {&PreviewWindowController::onQuit, 6},  {&PreviewWindowController::onLeft, 7},
        {&PreviewWindowController::onRight, 8}, {&PreviewWindowController::onUp, 9},
        {&PreviewWindowController::onDown, 10}, {&PreviewWindowController::onEnter, 0},
    };
    for (const auto& row : table) {
        view->codes.clear();
        (controller.get()->*row.action)();
        EXPECT_EQ(view->codes, std::vector<int>{row.code});
    }
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(hide.sender, controller.get());
    EXPECT_TRUE(hide.userInfo.isEmpty());

    // Each of the panel's twelve buttons reaches the player through its action.
    RemoteView& panel = *controller->remotewindow()->remoteView();
    const struct {
        remote::Action action;
        int code;
    } buttons[] = {{remote::Action::Play, 0},    {remote::Action::Stop, 1},  {remote::Action::Pause, 2},
                   {remote::Action::Forward, 3}, {remote::Action::Back, 4},  {remote::Action::Menu, 5},
                   {remote::Action::Quit, 6},    {remote::Action::Left, 7},  {remote::Action::Right, 8},
                   {remote::Action::Up, 9},      {remote::Action::Down, 10}, {remote::Action::Enter, 0}};
    for (const auto& row : buttons) {
        view->codes.clear();
        QPushButton* button = panel.button(row.action);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(view->codes, std::vector<int>{row.code});
    }
    EXPECT_EQ(hides, 2);
}

TEST_F(PreviewController, ShowPreviewPlacesBothWindowsOverTheDocument) {
    QWidget document;
    document.setGeometry(100, 100, 1200, 800);
    document.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&document));
    controller->showPreview(&document);

    PreviewWindow& window = *controller->window();
    RemoteWindow& remote = *controller->remotewindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(remote.isVisible());
    EXPECT_FALSE(document.isVisible());
    EXPECT_EQ(window.size(), QSize(968, 608));
    const preview::WindowPlacement place = preview::placePreviewWindows(
        {double(document.frameGeometry().x()), double(document.frameGeometry().y()),
         double(document.frameGeometry().width()), double(document.frameGeometry().height())},
        {968, 608}, {double(remote.width()), double(remote.height())});
    EXPECT_EQ(window.pos(), QPoint(int(place.preview.x), int(place.preview.y)));
    EXPECT_EQ(remote.pos(), QPoint(int(place.remote.x), int(place.remote.y)));
    ASSERT_TRUE(test::processEventsUntil([&] { return QApplication::activeWindow() == &window; }, 3000));
    EXPECT_EQ(QApplication::focusWidget(), controller->previewView());

    // A click on a remote button leaves the keyboard with the player.
    QTest::mouseClick(remote.remoteView()->button(remote::Action::Down), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(view->codes.back(), PreviewView::RemoteDown);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), controller->previewView());
}

TEST_F(PreviewController, TheWindowsAreBorderlessAndTheRemoteNeverTakesTheKeyboard) {
    PreviewWindow& window = *controller->window();
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.view(), controller->previewView());
    EXPECT_EQ(controller->previewView()->parentWidget(), &window);
    EXPECT_EQ(controller->previewView()->geometry(), QRect(0, 0, 968, 608));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);

    RemoteWindow& remote = *controller->remotewindow();
    EXPECT_EQ(remote.windowType(), Qt::Tool);
    EXPECT_TRUE(remote.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(remote.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(remote.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(remote.testAttribute(Qt::WA_TranslucentBackground));
    const QList<QPushButton*> buttons = remote.remoteView()->findChildren<QPushButton*>();
    EXPECT_EQ(buttons.size(), 12);
    const QColor grey = QColor::fromRgbF(65 / 255.0, 65 / 255.0, 65 / 255.0, 1.0);
    for (QPushButton* button : buttons) {
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
        EXPECT_TRUE(button->isFlat());
        EXPECT_FALSE(button->autoFillBackground());
        EXPECT_EQ(button->palette().color(QPalette::Button), grey);
        EXPECT_TRUE(QRect(QPoint(0, 0), remote.size()).contains(button->geometry()));
    }

    // The panel is its picture, whole, from the top-left corner: the buttons draw nothing over it.
    const QImage picture = AppResources::current().image(RemoteView::kBackgroundImage);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(remote.size(), picture.size());
    const QImage shot = remote.remoteView()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shot, picture.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(PreviewController, DraggingTheBezelMovesTheWindowAndAClickStaysTheViews) {
    PreviewWindow& window = *controller->window();
    int moves = 0;
    window.setSystemMove([&] {
        ++moves;
        return true;
    });
    PreviewView* player = controller->previewView();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, player->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(player, &event);
    };
    const int far = QApplication::startDragDistance() + 5;
    // A click on the bezel: no move.
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    EXPECT_EQ(moves, 0);
    // A drag from the bezel: one move, however far it goes.
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    send(QEvent::MouseMove, {21, 20}, Qt::LeftButton);
    EXPECT_EQ(moves, 0);
    send(QEvent::MouseMove, {20 + far, 20}, Qt::LeftButton);
    send(QEvent::MouseMove, {20 + 2 * far, 20}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {20 + 2 * far, 20}, Qt::NoButton);
    EXPECT_EQ(moves, 1);
    // A drag across the picture is the player's.
    send(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton);
    send(QEvent::MouseMove, {400 + far, 300}, Qt::LeftButton);
    EXPECT_EQ(moves, 1);
}

// The real player on fakes: quitting while it still loads.
class PreviewQuit : public test::PreviewHarness {};

TEST_F(PreviewQuit, QuitWhileLoadingStopsPollingAndPlaysNothingLater) {
    makePreviews(2, false);
    auto player = std::move(view);
    PreviewView* raw = player.get();
    PreviewWindowController controller(
        std::move(player), [] { return std::make_unique<test::FakeTitlePreview>(); }, &center);
    controller.setMaker(source.get());
    int hides = 0;
    bool pollingWhenHidden = true;
    auto token = center.addObserver(notifications::kHidePreview, &controller, [&](const Notification&) {
        ++hides;
        pollingWhenHidden = raw->isPolling();
        controller.window()->hide(); // what the document does
        controller.remotewindow()->hide();
    });

    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "remote Quit");
        QWidget document;
        controller.showPreview(&document);
        // The controller's list is empty here; the player is given the test's two previews.
        raw->startMovie(source.get(), previews);
        ASSERT_EQ(raw->getStage(), PreviewView::StageLoading);
        ASSERT_TRUE(raw->isPolling());
        layer->take();
        if (byEscape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(raw, &escape);
        } else {
            controller.onQuit();
        }
        EXPECT_FALSE(pollingWhenHidden);
        EXPECT_FALSE(raw->isPolling());
        EXPECT_FALSE(layer->source.has_value());

        // Everything becomes ready afterwards: no tick asks, nothing plays.
        for (int i = 0; i < 2; ++i)
            title(i).ready = true;
        pmaker->finished = true;
        const size_t asked = pmaker->requests.size();
        test::processEventsUntil([] { return false; }, 500);
        EXPECT_EQ(pmaker->requests.size(), asked);
        EXPECT_TRUE(layer->take().filter("open").isEmpty());
        EXPECT_EQ(raw->getStage(), PreviewView::StageLoading);
        for (int i = 0; i < 2; ++i)
            title(i).ready = false;
        pmaker->finished = false;
    }
    EXPECT_EQ(hides, 2);
}

TEST_F(PreviewQuit, AHiddenPlayerStopsItsMenuMovie) {
    startInMenu(2);
    view->show();
    ASSERT_TRUE(layer->playing);
    view->hide();
    EXPECT_FALSE(layer->source.has_value());
    EXPECT_FALSE(view->isPolling());
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
}

TEST(PreviewControllerPreviews, RemovingAPreviewMidConversionStopsIt) {
    ensureGuiApplication();
    test::FakeFFmpeg ffmpeg;
    NotificationCenter center;
    PreviewWindowController controller(
        std::make_unique<PreviewView>(std::make_unique<test::FakeMenuPreviewSource>(),
                                      std::make_unique<test::FakePlaybackLayer>()),
        [&] {
            return std::make_unique<MoviePreviewTitle>(std::make_unique<MoviePreview>(
                [] { return std::make_unique<QtMediaProbe>(); }, ffmpeg.factory()));
        },
        &center);
    const QString media = test::newFolder("controller-previews");
    // An avi is always converted; the stand-in converter hangs on "hang-" inputs.
    ASSERT_TRUE(controller.addMovie(test::makeClip(media, "hang-long.avi", 160, 120, 0.5), 0));
    ASSERT_TRUE(test::processEventsUntil([&] { return ffmpeg.calls().size() == 1; }));
    EXPECT_FALSE(test::childProcesses().isEmpty());
    ASSERT_TRUE(controller.removeMovieAtIndex(0));
    EXPECT_TRUE(controller.moviePreviews().empty());
    EXPECT_TRUE(test::childProcesses().isEmpty()) << test::childProcesses().join(", ").toStdString();
}

} // namespace
