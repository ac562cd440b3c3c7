#include "PreviewView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "GeometryPrint.h"
#include "GuiTestApp.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PreviewHarness.h"
#include "Settings.h"

namespace {

using preview::kMenuRect;

TEST(PreviewGeometry, TitleFrameLetterboxesOnlyBarsOverFive) {
    struct Case {
        Size movie;
        Rect frame;
    };
    const Case cases[] = {
        {{640, 480}, {161, 62, 646, 484}},  // 4:3: bars of 107 at the sides
        {{720, 576}, {181, 62, 606, 484}},  // PAL storage size, pillarboxed
        {{1920, 800}, {54, 124, 860, 360}}, // 2.4:1: bars above and below
        {{1280, 720}, kMenuRect},           // 16:9 fills the picture
        {{860, 474}, kMenuRect},            // bars of 5 are not worth it
        {{860, 472}, {54, 68, 860, 472}},   // bars of 6 are
        {{0, 0}, kMenuRect},                // no size yet
        {{-5, 100}, kMenuRect},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview::titleFrame(kMenuRect, c.movie), c.frame) << c.movie.width << "x" << c.movie.height;
}

TEST(PreviewGeometry, TitleAtPointMapsThePictureOntoThePage) {
    preview::ThumbRects thumbs{};
    const Rect page{0, 0, 1720, 968}; // twice the picture: a view point p is page point 2 (p - origin)
    thumbs[0] = {100, 100, 200, 100};
    thumbs[1] = {100, 100, 400, 400}; // overlaps the first: the first wins
    thumbs[2] = {1000, 600, 200, 100};
    const struct {
        Point at;
        int count;
        int title;
    } cases[] = {
        {{54 + 100, 62 + 70}, 3, 0},   // page (200, 140)
        {{54 + 200, 62 + 200}, 3, 1},  // page (400, 400): only in the second
        {{54 + 550, 62 + 330}, 3, 2},  // page (1100, 660)
        {{54 + 550, 62 + 330}, 2, -1}, // entry 2 is stale with two titles
        {{10, 10}, 3, -1},             // on the bezel
        {{54 + 600, 62 + 200}, 3, -1}, // between thumbnails
    };
    for (const auto& c : cases)
        EXPECT_EQ(preview::titleAtPoint(c.at, kMenuRect, page, thumbs, c.count), c.title)
            << c.at.x << "," << c.at.y << " n " << c.count;
    EXPECT_EQ(preview::titleAtPoint({54 + 100, 62 + 70}, kMenuRect, Rect{}, thumbs, 3), -1);
    EXPECT_EQ(preview::titleAtPoint({54 + 100, 62 + 70}, kMenuRect, page, thumbs, 1000), 0);
}

using PreviewPlayer = test::PreviewHarness;

TEST_F(PreviewPlayer, StartMakesThePageImagesAndPollsUntilTheMenuIsReady) {
    makePreviews(3, false);
    view->startMovie(source.get(), previews);
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    ASSERT_EQ(pmaker->requests.size(), 1u);
    EXPECT_TRUE(pmaker->requests[0].force);
    EXPECT_EQ(pmaker->requests[0].rect, kMenuRect);

    // Both page images at the base size, premultiplied, with every thumbnail hole transparent.
    const Size base = source->menu->getBaseSize();
    EXPECT_EQ(view->getBaseRect(), rectFromSize(base));
    for (const QImage* page : {&view->getBackground(), &view->getBackgroundHi()}) {
        ASSERT_EQ(page->size(), QSize(int(base.width), int(base.height)));
        EXPECT_EQ(page->format(), QImage::Format_ARGB32_Premultiplied);
    }
    ASSERT_EQ(view->getThumbCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Rect t = view->getThumbRects()[size_t(i)];
        EXPECT_EQ(t, source->menu->getThumbRectForBounds(source->menu->getMovieRect(i), {1920, 1080}));
        const int x = int(t.midX()), y = int(base.height - t.midY());
        EXPECT_EQ(qAlpha(view->getBackground().pixel(x, y)), 0) << i;
        EXPECT_EQ(qAlpha(view->getBackgroundHi().pixel(x, y)), 0) << i;
    }

    // Polls on while the titles are not ready; the menu movie is asked for, forced, each time.
    ASSERT_TRUE(test::processEventsUntil([&] { return pmaker->requests.size() >= 3; }));
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    EXPECT_TRUE(pmaker->requests.back().force);
    EXPECT_TRUE(layer->take().filter("open").isEmpty());

    for (auto& preview : previews)
        static_cast<test::FakeTitlePreview&>(*preview).ready = true;
    ASSERT_TRUE(test::processEventsUntil([&] { return pmaker->requests.size() >= 5; }));
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading); // the menu movie is not finished yet

    pmaker->finished = true;
    ASSERT_TRUE(waitForStage(PreviewView::StageMenu));
    EXPECT_EQ(view->getMenuMovieName(), menuFile);
    EXPECT_EQ(layer->take(), (QStringList{"unload", "open " + menuFile, "loop 1", "seek 0", "play"}));
    EXPECT_FALSE(view->isPolling());
    EXPECT_EQ(view->getSelectedIndex(), 0);
}

TEST_F(PreviewPlayer, AFailedPreviewOrMenuShowsErrorAndEndsPolling) {
    // One failed title among ready ones.
    makePreviews(3, true);
    title(1).error = true;
    pmaker->finished = true;
    view->startMovie(source.get(), previews);
    ASSERT_TRUE(waitForStage(PreviewView::StageError));
    EXPECT_FALSE(view->isPolling());
    EXPECT_EQ(pmaker->requests.size(), 1u); // the tick stopped before asking for the menu again

    // The menu movie's render failed: asked before the tick's request, which would start it over.
    makePreviews(2, true);
    pmaker->failed = true;
    pmaker->requests.clear();
    view->startMovie(source.get(), previews);
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    ASSERT_TRUE(waitForStage(PreviewView::StageError));
    EXPECT_EQ(pmaker->requests.size(), 1u);
    EXPECT_FALSE(view->isPolling());

    // Buttons do nothing in the error stage.
    layer->take();
    for (int code : {PreviewView::RemotePlay, PreviewView::RemoteRight, PreviewView::RemoteMenu})
        view->onButton(code);
    EXPECT_TRUE(layer->take().isEmpty());
    EXPECT_EQ(view->getStage(), PreviewView::StageError);
}

TEST_F(PreviewPlayer, WithoutTitlesItStaysLoading) {
    makePreviews(0, true);
    pmaker->finished = true; // but the renderer has nothing to make for an empty project
    view->startMovie(source.get(), previews);
    ASSERT_TRUE(test::processEventsUntil([&] { return pmaker->requests.size() >= 4; }));
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    EXPECT_TRUE(view->isPolling());
    for (int code : {PreviewView::RemotePlay, PreviewView::RemoteDown, PreviewView::RemoteForward})
        view->onButton(code);
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    EXPECT_TRUE(layer->take().filter("open").isEmpty());
}

TEST_F(PreviewPlayer, ARestartKeepsOnePollChain) {
    makePreviews(2, false);
    test::LogCapture log;
    view->startMovie(source.get(), previews);
    view->startMovie(source.get(), previews);
    view->startMovie(source.get(), previews);
    ASSERT_TRUE(test::processEventsUntil([&] { return log.contains(PreviewView::kMovieTimerLog); }));
    // Three chains would tick three times within a few milliseconds; the next tick of one chain
    // is 200 ms away.
    test::processEventsUntil([] { return false; }, 80);
    EXPECT_EQ(log.lines().filter(PreviewView::kMovieTimerLog).size(), 1);
}

TEST_F(PreviewPlayer, AutoStartPlaysTitleOneAndItsEndShowsTheMenu) {
    settings->setBool(true, settings::kAutoStartDvd);
    makePreviews(2, true);
    title(0).size = {640, 480};
    pmaker->finished = true;
    view->startMovie(source.get(), previews);
    EXPECT_EQ(layer->take(), (QStringList{"unload"}));
    ASSERT_TRUE(waitForStage(PreviewView::StagePlaying));
    EXPECT_EQ(layer->take(), (QStringList{"unload", "open " + title(0).file, "seek 0", "play"}));
    EXPECT_FALSE(layer->looping);
    EXPECT_EQ(view->getMovieFrame(), (Rect{161, 62, 646, 484}));

    layer->end();
    EXPECT_EQ(view->getStage(), PreviewView::StageMenu);
    EXPECT_EQ(view->getMovieFrame(), kMenuRect);
    EXPECT_EQ(layer->take(), (QStringList{"unload", "open " + menuFile, "loop 1", "seek 0", "play"}));
}

TEST_F(PreviewPlayer, EndsOfTheCurrentSourceOnly) {
    startInMenu(3);
    const uint64_t menuGeneration = layer->generation();
    // The menu's end starts it again.
    layer->end();
    EXPECT_EQ(layer->take(), (QStringList{"seek 0", "play"}));
    EXPECT_EQ(view->getStage(), PreviewView::StageMenu);

    view->onButton(PreviewView::RemotePlay);
    ASSERT_EQ(view->getStage(), PreviewView::StagePlaying);
    layer->take();
    // A late end of the menu movie does not end the title.
    layer->end(menuGeneration);
    EXPECT_EQ(view->getStage(), PreviewView::StagePlaying);
    EXPECT_TRUE(layer->take().isEmpty());

    // Frames of an earlier source are dropped too.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    layer->listener->playbackFrame(menuGeneration, red);
    EXPECT_TRUE(view->getLatestFrame().isNull());
    layer->deliverFrame(red);
    EXPECT_EQ(view->getLatestFrame(), red);
}

TEST_F(PreviewPlayer, ButtonsWhileATitlePlays) {
    startInMenu(3);
    view->onButton(PreviewView::RemoteRight);
    view->onButton(PreviewView::RemotePlay);
    ASSERT_EQ(view->getStage(), PreviewView::StagePlaying);
    EXPECT_EQ(layer->take(), (QStringList{"unload", "open " + title(1).file, "seek 0", "play"}));

    const struct {
        int code;
        QStringList calls;
    } cases[] = {
        {PreviewView::RemotePause, {"pause"}},
        {PreviewView::RemotePlay, {"rate 1", "play"}},
        {PreviewView::RemoteForward, {"rate 4", "play"}},
        {PreviewView::RemotePlay, {"rate 1", "play"}}, // normal speed again after Forward
        {PreviewView::RemoteBack, {"rate -4", "play"}},
        {PreviewView::RemoteLeft, {}},
        {PreviewView::RemoteRight, {}},
        {PreviewView::RemoteUp, {}},
        {PreviewView::RemoteDown, {}},
        {42, {}},
    };
    for (const auto& c : cases) {
        view->onButton(c.code);
        EXPECT_EQ(layer->take(), c.calls) << c.code;
        EXPECT_EQ(view->getStage(), PreviewView::StagePlaying) << c.code;
    }
    EXPECT_EQ(view->getSelectedIndex(), 1);

    for (int code : {PreviewView::RemoteStop, PreviewView::RemoteMenu}) {
        view->onButton(code);
        EXPECT_EQ(view->getStage(), PreviewView::StageMenu) << code;
        EXPECT_EQ(layer->take(), (QStringList{"unload", "open " + menuFile, "loop 1", "seek 0", "play"}));
        view->onButton(PreviewView::RemotePlay);
        layer->take();
    }

    view->onButton(PreviewView::RemoteQuit);
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    EXPECT_EQ(layer->take(), (QStringList{"unload"}));
    EXPECT_FALSE(layer->source.has_value());
    EXPECT_FALSE(view->isPolling());
}

TEST_F(PreviewPlayer, MenuNavigationStepsWithoutWrapAndFollowsTheButtonLinks) {
    startInMenu(5);
    // Left and Back at the first title, Right and Forward at the last, change nothing.
    const struct {
        int code;
        int selected;
    } steps[] = {
        {PreviewView::RemoteBack, 0},    {PreviewView::RemoteLeft, 0},  {PreviewView::RemoteUp, 0},
        {PreviewView::RemoteForward, 1}, {PreviewView::RemoteRight, 2}, {PreviewView::RemoteRight, 3},
        {PreviewView::RemoteUp, 1},      {PreviewView::RemoteDown, 3},  {PreviewView::RemoteDown, 4},
        {PreviewView::RemoteForward, 4}, {PreviewView::RemoteRight, 4}, {PreviewView::RemoteBack, 3},
        {PreviewView::RemoteStop, 3},    {PreviewView::RemotePause, 3}, {PreviewView::RemoteMenu, 3},
    };
    for (const auto& step : steps) {
        view->onButton(step.code);
        EXPECT_EQ(view->getSelectedIndex(), step.selected) << step.code;
        EXPECT_EQ(view->getStage(), PreviewView::StageMenu) << step.code;
    }
    // The links are the real neighbour function's: button 4 goes up to 2 and down to 5.
    int up = 0, down = 0, left = 0, right = 0;
    source->menu->setMovieCount(5);
    source->menu->getJoinButtonsFor(4, up, down, left, right);
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 5);
    EXPECT_TRUE(layer->take().isEmpty()); // the menu movie plays on

    view->onButton(PreviewView::RemoteQuit);
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    EXPECT_EQ(layer->take(), (QStringList{"unload"}));
}

TEST_F(PreviewPlayer, KeysAreTheRemoteAndEscapeHidesThePreview) {
    startInMenu(3);
    int hides = 0;
    const void* sender = nullptr;
    int owner = 0;
    view->setOwner(&owner);
    auto token = center.addObserver(notifications::kHidePreview, nullptr, [&](const Notification& n) {
        ++hides;
        sender = n.sender;
    });

    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(view->getSelectedIndex(), 2);
    key(Qt::Key_Left);
    EXPECT_EQ(view->getSelectedIndex(), 1);
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    key(Qt::Key_A); // accepted, nothing happens
    EXPECT_TRUE(lastKeyAccepted);
    key(Qt::Key_Tab);
    EXPECT_TRUE(lastKeyAccepted);
    EXPECT_EQ(view->getStage(), PreviewView::StageMenu);
    layer->take();

    key(Qt::Key_M);
    EXPECT_EQ(view->getStage(), PreviewView::StagePlaying);
    EXPECT_EQ(layer->source, title(view->getSelectedIndex()).file);
    key(Qt::Key_Space); // Play while a title plays: normal speed
    EXPECT_EQ(layer->take().mid(4), (QStringList{"rate 1", "play"}));

    key(Qt::Key_Escape);
    EXPECT_TRUE(lastKeyAccepted);
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(sender, &owner);
    // Escape posts "hidePreview" in every stage, also while loading.
    key(Qt::Key_Escape);
    EXPECT_EQ(hides, 2);
}

TEST_F(PreviewPlayer, MouseSelectsByThumbnailAndClickPlays) {
    startInMenu(3);
    mouse(QEvent::MouseMove, thumbCentre(2));
    EXPECT_EQ(view->getSelectedIndex(), 2);
    mouse(QEvent::MouseMove, {20, 20}); // the bezel: the selection stays
    EXPECT_EQ(view->getSelectedIndex(), 2);
    mouse(QEvent::MouseMove, thumbCentre(1));
    EXPECT_EQ(view->getSelectedIndex(), 1);

    // A page made for fewer titles leaves stale rectangles behind; they select nothing.
    const QPointF third = thumbCentre(2);
    makePreviews(2, true);
    pmaker->finished = true;
    view->startMovie(source.get(), previews);
    ASSERT_TRUE(waitForStage(PreviewView::StageMenu));
    mouse(QEvent::MouseMove, third);
    EXPECT_NE(view->getSelectedIndex(), 2);
    mouse(QEvent::MouseMove, thumbCentre(1));
    EXPECT_EQ(view->getSelectedIndex(), 1);
    layer->take();

    mouse(QEvent::MouseButtonPress, {20, 20}); // a click anywhere plays the selected title
    EXPECT_EQ(view->getStage(), PreviewView::StagePlaying);
    EXPECT_EQ(layer->source, title(1).file);
    // Moves and clicks while a title plays change nothing.
    mouse(QEvent::MouseMove, thumbCentre(0));
    mouse(QEvent::MouseButtonPress, thumbCentre(0));
    EXPECT_EQ(view->getSelectedIndex(), 1);
    EXPECT_EQ(layer->source, title(1).file);
}

TEST_F(PreviewPlayer, EnteringTakesTheFocus) {
    startInMenu(1);
    view->show();
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    other.setFocus();
    QEnterEvent enter(QPointF(100, 100), QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)));
    QApplication::sendEvent(view.get(), &enter);
    ASSERT_TRUE(test::processEventsUntil([&] { return view->hasFocus(); }, 3000));
}

TEST_F(PreviewPlayer, MissingFilesLeaveTheMenuUpOrWaitForTheMenuMovie) {
    test::LogCapture log;
    startInMenu(3);
    // A title file removed (a production emptied the scratch folder): the menu stays up and the
    // preview is asked, which makes it start again.
    QFile::remove(title(1).file);
    const int asked = title(1).readyAsked;
    view->onButton(PreviewView::RemoteRight);
    view->onButton(PreviewView::RemotePlay);
    EXPECT_EQ(view->getStage(), PreviewView::StageMenu);
    EXPECT_GT(title(1).readyAsked, asked);
    EXPECT_TRUE(layer->take().isEmpty());
    EXPECT_TRUE(log.contains("missing"));

    // An empty title file is no better.
    QFile(title(0).file).resize(0);
    view->onButton(PreviewView::RemoteLeft);
    view->onButton(PreviewView::RemotePlay);
    EXPECT_EQ(view->getStage(), PreviewView::StageMenu);
    EXPECT_TRUE(layer->take().isEmpty());

    // A title the layer cannot play brings the menu back.
    view->onButton(PreviewView::RemoteRight);
    view->onButton(PreviewView::RemoteRight);
    view->onButton(PreviewView::RemotePlay);
    ASSERT_EQ(view->getStage(), PreviewView::StagePlaying);
    layer->fail();
    EXPECT_EQ(view->getStage(), PreviewView::StageMenu);

    // The menu movie gone when a title ends: back to polling until it is there again.
    view->onButton(PreviewView::RemotePlay);
    QFile::remove(menuFile);
    layer->take();
    layer->end();
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    EXPECT_TRUE(view->isPolling());
    EXPECT_EQ(layer->take(), (QStringList{"unload"}));
    const size_t before = pmaker->requests.size();
    ASSERT_TRUE(test::processEventsUntil([&] { return pmaker->requests.size() >= before + 2; }));
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    menuFile = test::writeSomeFile(dir, "PreviewMenu-1.mov");
    ASSERT_TRUE(waitForStage(PreviewView::StageMenu));

    // A menu movie the layer cannot play is an error.
    layer->fail();
    EXPECT_EQ(view->getStage(), PreviewView::StageError);
    EXPECT_FALSE(view->isPolling());
    EXPECT_FALSE(layer->source.has_value());
}

TEST_F(PreviewPlayer, AMissingMenuFileAtTheFirstTickKeepsPolling) {
    makePreviews(2, true);
    pmaker->finished = true;
    pmaker->name = dir.filePath("PreviewMenu-9.mov"); // never written
    view->startMovie(source.get(), previews);
    ASSERT_TRUE(test::processEventsUntil([&] { return pmaker->requests.size() >= 3; }));
    EXPECT_EQ(view->getStage(), PreviewView::StageLoading);
    EXPECT_TRUE(layer->take().filter("open").isEmpty());
    pmaker->name = menuFile;
    ASSERT_TRUE(waitForStage(PreviewView::StageMenu));
}

TEST_F(PreviewPlayer, ATitleIndexPastTheListIsIgnored) {
    startInMenu(2);
    const int asked = title(0).readyAsked + title(1).readyAsked;
    view->showMovie(2);
    view->showMovie(-1);
    view->showMovie(1000);
    EXPECT_EQ(view->getStage(), PreviewView::StageMenu);
    EXPECT_TRUE(layer->take().isEmpty());
    EXPECT_EQ(title(0).readyAsked + title(1).readyAsked, asked);
}

TEST_F(PreviewPlayer, PreviewChangeAsksUnforcedAndKeepsThePage) {
    startInMenu(2);
    const qint64 page = view->getBackground().cacheKey();
    test::FakeProjectSource other(4);
    const size_t before = pmaker->requests.size();
    view->previewChange(&other);
    EXPECT_EQ(view->getMaker(), &other);
    ASSERT_EQ(pmaker->requests.size(), before + 1);
    EXPECT_FALSE(pmaker->requests.back().force);
    EXPECT_EQ(pmaker->requests.back().movies, 4);
    EXPECT_EQ(pmaker->requests.back().rect, kMenuRect);
    EXPECT_EQ(view->getBackground().cacheKey(), page);
    EXPECT_EQ(view->getThumbCount(), 2);
}

} // namespace
