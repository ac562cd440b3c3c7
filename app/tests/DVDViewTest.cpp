#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "CanvasTestSupport.h"
#include "DVDMovieView.h"
#include "DVDTextField.h"
#include "DVDView.h"
#include "InsertView.h"
#include "MenuTemplateMulti.h"
#include "NotificationNames.h"
#include "PageTransform.h"
#include "ViewTestSupport.h"

#include "../../Common/tests/LogCapture.h"
#include "../../Common/tests/TemplateFiles.h"
#include "../../Common/tests/TestApplication.h"

namespace {

// Answers "RemoveMovie" as the document does: the tile goes during the post.
class RemoveSpy {
public:
    explicit RemoveSpy(DVDView& canvas)
        : token(NotificationCenter::defaultCenter().addObserver(
              notifications::kRemoveMovie, canvas.notificationSender(),
              [this, &canvas](const Notification& n) {
                  const int index = n.userInfo.value(notifications::kIndexKey).toInt();
                  removed.push_back(index);
                  canvas.removeMovie(index);
              })) {}
    std::vector<int> removed;

private:
    NotificationCenter::Token token;
};

// Qt widget geometry of a page rectangle as the canvas must place it: mapped, snapped y-up,
// flipped.
QRect expectedGeometry(const PageTransform& t, const Rect& page, int viewHeight) {
    const Rect r = flipRect(roundRect(t.mapRect(page), 1), viewHeight);
    return {int(r.x), int(r.y), int(r.width), int(r.height)};
}

class Canvas : public test::CanvasTest {
protected:
    std::vector<int> indexes() const {
        std::vector<int> out;
        for (int i = 0; i < canvas->movieCount(); ++i)
            out.push_back(canvas->tile(i)->index());
        return out;
    }
    std::vector<int> ascending(int n) const {
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back(i);
        return out;
    }
    QPointF centreOf(int i) const { return QRectF(canvas->tile(i)->rect()).center(); }
};

} // namespace

TEST(CanvasGeometry, PageTransformFitsThePageAndCentresIt) {
    struct Case {
        Size page, view;
        PageTransform expected;
    };
    const Case cases[] = {
        {{1280, 720}, {960, 540}, {0.75, 0, 0}},
        {{1280, 720}, {1280, 1000}, {1, 0, 140}},      // taller: bars above and below
        {{1280, 720}, {2 * 960, 540}, {0.75, 480, 0}}, // twice the aspect: bars left and right, h / H
        {{720, 576}, {720, 576}, {1, 0, 0}},
        {{1280, 720}, {0, 0}, {0, 0, 0}}, // a view of no size
        {{1280, 720}, {640, 0}, {0, 320, 0}},
        {{0, 0}, {960, 540}, {}}, // a page of no size never divides by zero
        {{1280, 0}, {960, 540}, {}},
        {{0, 720}, {960, 540}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageTransform::fit(c.page, c.view), c.expected)
            << c.page.width << "x" << c.page.height << " in " << c.view.width << "x" << c.view.height;

    const PageTransform t{0.5, 10, 20};
    EXPECT_EQ(t.mapPoint({100, 200}), (Point{60, 120}));
    EXPECT_EQ(t.mapRect({100, 200, 300, 40}), (Rect{60, 120, 150, 20})) << "the size by the scale alone";
}

TEST(CanvasGeometry, GrowStartMarkerAndSelectionRules) {
    EXPECT_EQ(DVDView::growStartRect({100, 50, 200, 120}), (Rect{170, 80, 60, 60}));
    EXPECT_EQ(DVDView::markerRect({100, 100}), (Rect{60, 77.5, 80, 45}));

    using M = Qt::KeyboardModifiers;
    const std::pair<M, bool> modifiers[] = {
        {Qt::NoModifier, false},
        {Qt::ControlModifier, true},
        {Qt::ShiftModifier, true},
        {M(Qt::ControlModifier | Qt::KeypadModifier), true}, // the keypad flag is masked
        {M(Qt::ControlModifier | Qt::ShiftModifier), false}, // not alone
        {Qt::AltModifier, false},
        {Qt::MetaModifier, false},
    };
    for (const auto& [flags, toggle] : modifiers)
        EXPECT_EQ(DVDView::isToggleClick(flags), toggle) << int(flags);

    struct Case {
        std::vector<bool> before;
        int clicked;
        bool toggle;
        std::vector<bool> after;
    };
    const Case cases[] = {
        {{0, 0, 0}, 1, false, {0, 1, 0}}, // unselected: alone
        {{1, 0, 1}, 1, false, {0, 1, 0}}, // unselected: the others go
        {{0, 1, 0}, 1, false, {0, 0, 0}}, // the only selected one: deselected
        {{1, 1, 1}, 1, false, {0, 1, 0}}, // one of several: kept alone
        {{1, 0, 1}, 1, true, {1, 1, 1}},  // toggles add
        {{1, 1, 1}, 1, true, {1, 0, 1}},  // and take away, the others untouched
        {{0, 0, 0}, 5, false, {0, 0, 0}}, // outside the list: nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(DVDView::selectionAfterClick(c.before, c.clicked, c.toggle), c.after) << c.clicked;
}

TEST(CanvasGeometry, MediaExtensionTable) {
    struct Case {
        const char* name;
        bool accepted, audio, photo, diskImage;
    };
    const Case cases[] = {
        {"/movies/a.mov", true, false, false, false},
        {"/movies/a.MOV", true, false, false, false},
        {"file:///movies/My%20Film.Mp4", true, false, false, false},
        {"http://example.com/clip.mkv?x=1", true, false, false, false},
        {"/music/a.aif", false, true, false, false}, // audio, yet not taken
        {"/music/a.aiff", true, true, false, false},
        {"/music/a.MP3", true, true, false, false},
        {"/pics/a.gif", true, false, true, false}, // a photo that is taken
        {"/pics/a.JPEG", false, false, true, false},
        {"file:///pics/a.png", false, false, true, false},
        {"/discs/a.iso", false, false, false, true},
        {"/discs/a.dmg", false, false, false, true},
        {"/movies/noextension", false, false, false, false},
        {"/movies/dotted.dir/noextension", false, false, false, false},
        {"/movies/trailing.", false, false, false, false},
        {"", false, false, false, false},
        {"/movies/a.yuv4mpegpipe", true, false, false, false},
        {"/movies/a.doc", false, false, false, false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(DVDView::checkExtension(name), c.accepted) << c.name;
        EXPECT_EQ(DVDView::isAudio(name), c.audio) << c.name;
        EXPECT_EQ(DVDView::isPhotoExtension(name), c.photo) << c.name;
        EXPECT_EQ(DVDView::isDiskImageExtension(name), c.diskImage) << c.name;
        EXPECT_TRUE(DVDView::isVideo(name)) << c.name;
    }
    // A URL object answers as its path does.
    EXPECT_TRUE(DVDView::checkExtension(QUrl::fromLocalFile("/a b/c.M4V")));
    EXPECT_TRUE(DVDView::isAudio(QUrl::fromLocalFile("/a/c.aif")));
    EXPECT_FALSE(DVDView::checkExtension(QUrl::fromLocalFile("/a/c.aif")));
    EXPECT_TRUE(DVDView::isPhotoExtension(QUrl("https://example.com/p.TIFF")));
    EXPECT_TRUE(DVDView::isDiskImageExtension(QUrl::fromLocalFile("/x/y.udf")));
}

TEST_F(Canvas, SetTemplateMakesTheTitleFieldAndAHiddenMarker) {
    DVDTextField* field = canvas->titleField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->parentWidget(), canvas.get());
    EXPECT_EQ(canvas->getTitle(), DVDView::kDefaultTitle);
    EXPECT_EQ(field->alignment(), Qt::AlignCenter);
    EXPECT_EQ(field->font().pixelSize(), 40) << "the first font until the first drawing";
    EXPECT_TRUE(field->font().italic());
    EXPECT_TRUE(field->font().bold());
    EXPECT_EQ(field->palette().color(QPalette::Text), menu->getTitleColour());
    ASSERT_NE(canvas->insertMarker(), nullptr);
    EXPECT_TRUE(canvas->insertMarker()->isHidden());
    EXPECT_EQ(canvas->insertMarker()->size(), QSize(80, 45));

    // A second template is not taken.
    MenuTemplateMulti other(MenuTemplate::kDefaultTemplateFile);
    canvas->setTemplate(&other);
    EXPECT_EQ(canvas->mtemplate(), menu.get());
    EXPECT_EQ(canvas->titleField(), field);

    // The first drawing gives it the page's title rectangle and font, scaled to the view.
    test::render(canvas.get());
    const PageTransform t = canvas->transform();
    EXPECT_EQ(t, (PageTransform{0.75, 0, 0}));
    EXPECT_EQ(field->geometry(), expectedGeometry(t, menu->getTitleRect(), 540));
    ASSERT_TRUE(menu->getTitleFont().has_value());
    EXPECT_EQ(field->font().family(), menu->getTitleFont()->family());
    EXPECT_EQ(field->font().pixelSize(), std::lround(menu->getTitleFont()->pixelSize() * 0.75));
}

TEST_F(Canvas, ListOperationsKeepTileIIndexI) {
    canvas->setCount(3);
    ASSERT_EQ(canvas->movieCount(), 3);
    EXPECT_EQ(indexes(), ascending(3));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(canvas->tile(i)->bLoaded()) << "new tiles are loading";
    canvas->setCount(1);
    EXPECT_EQ(canvas->movieCount(), 3) << "setCount never removes";
    canvas->setCount(5);
    EXPECT_EQ(canvas->movieCount(), 5);
    nameTiles();

    canvas->insertMovieAt(1);
    EXPECT_EQ(titles(), (QStringList{"m0", "", "m1", "m2", "m3", "m4"}));
    EXPECT_FALSE(canvas->tile(1)->bLoaded());
    canvas->insertMovieAt(6); // at the end
    EXPECT_EQ(canvas->movieCount(), 7);
    EXPECT_EQ(indexes(), ascending(7));

    nameTiles();
    canvas->moveMovies({5, 1}, 0); // in the order listed, before the tile at 0
    EXPECT_EQ(titles(), (QStringList{"m5", "m1", "m0", "m2", "m3", "m4", "m6"}));
    EXPECT_EQ(indexes(), ascending(7));
    canvas->moveMovies({0}, 7);
    EXPECT_EQ(titles(), (QStringList{"m1", "m0", "m2", "m3", "m4", "m6", "m5"}));

    canvas->removeMovie(2);
    EXPECT_EQ(titles(), (QStringList{"m1", "m0", "m3", "m4", "m6", "m5"}));
    EXPECT_EQ(indexes(), ascending(6));

    const QImage thumb = test::solidImage(320, 180, Qt::red);
    canvas->setLoaded(1, thumb, {1, 1}); // the size is not used
    EXPECT_TRUE(canvas->tile(1)->bLoaded());
    EXPECT_EQ(canvas->tile(1)->imgThumb(), thumb);
    canvas->setLoading(1, QString());
    EXPECT_FALSE(canvas->tile(1)->bLoaded());
    EXPECT_TRUE(canvas->tile(1)->imgThumb().isNull());
    EXPECT_EQ(canvas->tile(1)->title(), "") << "a null title shows empty";

    canvas->setTitle(QString());
    EXPECT_EQ(canvas->getTitle(), "");
    canvas->setTitle("Holiday");
    EXPECT_EQ(canvas->getTitle(), "Holiday");

    canvas->removeAllMovies();
    EXPECT_EQ(canvas->movieCount(), 0);
    EXPECT_EQ(menu->getMovieCount(), 0);
}

TEST_F(Canvas, IndexesOutsideTheListAreLoggedAndIgnored) {
    canvas->setCount(2);
    nameTiles();
    test::LogCapture log;
    canvas->insertMovieAt(-1);
    canvas->insertMovieAt(3);
    canvas->removeMovie(2);
    canvas->removeMovie(-1);
    canvas->setLoading(7, "x");
    canvas->setLoaded(-3, test::solidImage(4, 4, Qt::red));
    canvas->moveMovies({0, 2}, 0);
    canvas->moveMovies({0}, 3);
    EXPECT_EQ(titles(), (QStringList{"m0", "m1"}));
    EXPECT_EQ(log.lines().filter("DVDView: no tile").size(), 6);
    EXPECT_EQ(log.lines().filter("DVDView: cannot move tiles").size(), 2);
}

TEST_F(Canvas, LayoutPutsEachTileOnItsMappedCell) {
    for (const QSize view : {QSize(960, 540), QSize(1920, 540), QSize(700, 900)}) {
        canvas->resize(view);
        for (int n : {1, 5, 16}) {
            SCOPED_TRACE(std::to_string(view.width()) + "x" + std::to_string(view.height()) + " " +
                         std::to_string(n));
            canvas->setCount(n);
            ASSERT_EQ(menu->getMovieCount(), n) << "the template hears the tile count";
            const PageTransform t =
                PageTransform::fit(menu->getBaseSize(), {double(view.width()), double(view.height())});
            EXPECT_EQ(canvas->transform(), t);
            for (int i = 0; i < n; ++i) {
                const QRect expected = expectedGeometry(t, menu->getMovieRect(i), view.height());
                EXPECT_EQ(canvas->tile(i)->geometry(), expected) << i;
                EXPECT_EQ(canvas->targetGeometry(i), expected) << i;
                EXPECT_EQ(canvas->targetFrames()[size_t(i)], roundRect(t.mapRect(menu->getMovieRect(i)), 1));
            }
            EXPECT_TRUE(canvas->insertMarker()->isHidden()) << "no drop, no marker";
        }
        canvas->removeAllMovies();
    }
}

TEST_F(Canvas, MarkerCentresOnTheMappedInsertPoint) {
    canvas->resize(1920, 540); // bars left and right: the translation counts
    canvas->setCount(5);
    ASSERT_TRUE(menu->setDropRow(0, 1));
    canvas->resetFrames(false);
    const Point p = menu->getInsertPoint();
    ASSERT_NE(p.x, 0);
    ASSERT_NE(p.y, 0);
    const PageTransform t = canvas->transform();
    const Point c = t.mapPoint(p);
    ASSERT_FALSE(canvas->insertMarker()->isHidden());
    const QRect marker = canvas->insertMarker()->geometry();
    EXPECT_EQ(marker.size(), QSize(80, 45));
    EXPECT_NEAR(marker.x() + 40, c.x, 1);
    EXPECT_NEAR(540 - (marker.y() + 22.5), c.y, 1);
    // The gap: the dropped-on cell moves right of where it stood.
    EXPECT_EQ(canvas->tile(1)->geometry(), expectedGeometry(t, menu->getMovieRect(1), 540));

    menu->clearDrop();
    canvas->resetFrames(false);
    EXPECT_TRUE(canvas->insertMarker()->isHidden()) << "an insertion point at 0 hides the marker";
}

TEST_F(Canvas, ListEditsAnimateANewTileGrowsFromTheCentre) {
    canvas->setCount(2);
    DVDView::setAnimationsEnabled(true);
    const QRect before0 = canvas->tile(0)->geometry();
    canvas->insertMovieAt(1);
    const QRect start = canvas->tile(1)->geometry();
    const Rect target = canvas->targetFrames()[1];
    const Rect square = roundRect(DVDView::growStartRect(target), 1);
    EXPECT_EQ(start, QRect(int(square.x), int(540 - square.maxY()), 60, 60)) << "the 60 x 60 start";
    EXPECT_EQ(canvas->tile(0)->geometry(), before0) << "the others slide, from where they stood";
    EXPECT_NE(canvas->targetGeometry(0), before0);

    auto allAtTargets = [&] {
        for (int i = 0; i < canvas->movieCount(); ++i)
            if (canvas->tile(i)->geometry() != canvas->targetGeometry(i)) return false;
        return true;
    };
    ASSERT_TRUE(test::processEventsUntil(allAtTargets));
    const PageTransform t = canvas->transform();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(canvas->tile(i)->geometry(), expectedGeometry(t, menu->getMovieRect(i), 540)) << i;

    // A resize is a plain pass: the tiles are at their new cells at once.
    canvas->resize(1280, 720);
    EXPECT_TRUE(allAtTargets());
    EXPECT_EQ(canvas->tile(2)->geometry(), expectedGeometry(canvas->transform(), menu->getMovieRect(2), 720));
}

TEST_F(Canvas, DrawsBlackBarsThePageAndTheOverlay) {
    test::ScopedImages images({{DVDView::kOverlayImage, test::solidImage(128, 72, Qt::magenta)},
                               {InsertView::kImageName, test::solidImage(80, 45, Qt::white)}});
    canvas->resize(1920, 540); // the page fills 480..1440
    QImage look = test::render(canvas.get());
    EXPECT_EQ(look.pixelColor(10, 270), QColor(Qt::black)) << "left bar";
    EXPECT_EQ(look.pixelColor(1910, 270), QColor(Qt::black)) << "right bar";
    EXPECT_EQ(look.pixelColor(490, 270), QColor(Qt::magenta)) << "the instructions over the page";
    EXPECT_EQ(look.pixelColor(1430, 10), QColor(Qt::magenta));

    canvas->removeOverlay();
    EXPECT_FALSE(canvas->overlayShown());
    look = test::render(canvas.get());
    EXPECT_EQ(look.pixelColor(10, 270), QColor(Qt::black));
    // The standard page is a plain fill of its background colour where nothing stands.
    EXPECT_EQ(look.pixelColor(490, 270), menu->getBackgroundColour());
}

TEST_F(Canvas, OverlayGoesForGoodOnTheFirstEdit) {
    enum Way { Remove, Count, Insert, TitleClick };
    for (Way way : {Remove, Count, Insert, TitleClick}) {
        SCOPED_TRACE(int(way));
        canvas = std::make_unique<DVDView>();
        canvas->resize(960, 540);
        canvas->setTemplate(menu.get());
        EXPECT_TRUE(canvas->overlayShown()) << "shown after creation";
        switch (way) {
        case Remove:
            canvas->removeOverlay();
            break;
        case Count:
            canvas->setCount(0); // even when no tile comes
            break;
        case Insert:
            canvas->insertMovieAt(0);
            break;
        case TitleClick:
            // The title field posts "DVDTextFieldClicked" when it takes the focus.
            NotificationCenter::defaultCenter().post(notifications::kDVDTextFieldClicked,
                                                     canvas->titleField());
            break;
        }
        EXPECT_FALSE(canvas->overlayShown());
        canvas->removeAllMovies();
        canvas->resetFrames(false);
        EXPECT_FALSE(canvas->overlayShown()) << "never back";
    }
    // Another field's click is not the title's.
    canvas = std::make_unique<DVDView>();
    canvas->setTemplate(menu.get());
    DVDTextField otherField;
    NotificationCenter::defaultCenter().post(notifications::kDVDTextFieldClicked, &otherField);
    EXPECT_TRUE(canvas->overlayShown());
}

TEST_F(Canvas, TitleEditsPostTitleChangedSetTitleDoesNot) {
    test::PostRecorder changes(notifications::kTitleChanged);
    canvas->setTitle("Set by the document");
    EXPECT_TRUE(changes.posts.empty());
    canvas->titleField()->setText("");
    test::pressKey(canvas->titleField(), Qt::Key_X, "x");
    test::pressKey(canvas->titleField(), Qt::Key_Y, "y");
    ASSERT_EQ(changes.posts.size(), 2u);
    EXPECT_EQ(changes.posts[1].sender, static_cast<const void*>(canvas.get()));
    EXPECT_EQ(changes.posts[1].userInfo, (QVariantMap{{notifications::kTitleKey, "xy"}}));
    EXPECT_EQ(canvas->getTitle(), "xy");
}

TEST_F(Canvas, ClicksSelectAsTheTableSays) {
    canvas->setCount(4);
    struct Step {
        int tile;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
    };
    const Step steps[] = {
        {1, Qt::NoModifier, {1}},
        {2, Qt::ControlModifier, {1, 2}},
        {3, Qt::ShiftModifier, {1, 2, 3}},
        {2, Qt::ControlModifier | Qt::KeypadModifier, {1, 3}},
        {3, Qt::NoModifier, {3}},                          // one of several: kept alone
        {3, Qt::NoModifier, {}},                           // the only one: deselected
        {0, Qt::ControlModifier | Qt::ShiftModifier, {0}}, // both: a plain click
        {2, Qt::AltModifier, {2}},
    };
    for (const Step& step : steps) {
        DVDMovieView* tile = canvas->tile(step.tile);
        const QPointF at = centreOf(step.tile);
        test::sendMouse(tile, QEvent::MouseButtonPress, at, Qt::LeftButton, step.modifiers);
        test::sendMouse(tile, QEvent::MouseButtonRelease, at, Qt::LeftButton, step.modifiers);
        EXPECT_EQ(canvas->selectedIndexes(), step.selected) << step.tile;
    }
}

TEST_F(Canvas, DeletePostsRemoveMovieFromTheLastTileDown) {
    canvas->setCount(5);
    nameTiles();
    RemoveSpy spy(*canvas);
    test::PostRecorder removes(notifications::kRemoveMovie);
    canvas->tile(1)->setHighlight(true);
    canvas->tile(3)->setHighlight(true);

    test::LogCapture log;
    test::pressKey(canvas.get(), Qt::Key_A, "a");
    EXPECT_TRUE(removes.posts.empty()) << "other keys do nothing";
    test::pressKey(canvas.get(), Qt::Key_Backspace);
    ASSERT_EQ(spy.removed, (std::vector<int>{3, 1}));
    for (const Notification& n : removes.posts)
        EXPECT_EQ(n.sender, static_cast<const void*>(canvas.get()));
    EXPECT_EQ(titles(), (QStringList{"m0", "m2", "m4"}));
    EXPECT_EQ(indexes(), ascending(3));
    EXPECT_TRUE(log.contains(QString("Key Pressed = %1").arg(int(Qt::Key_A))));
    EXPECT_TRUE(log.contains(QString("Key Pressed = %1").arg(int(Qt::Key_Backspace))));

    // Delete reaches the canvas through a tile too; all selected, all go, the pressed one with them.
    for (int i = 0; i < 3; ++i)
        canvas->tile(i)->setHighlight(true);
    test::pressKey(canvas->tile(0), Qt::Key_Delete);
    EXPECT_EQ(spy.removed, (std::vector<int>{3, 1, 2, 1, 0}));
    EXPECT_EQ(canvas->movieCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Canvas, DisabledIgnoresClicksAndKeys) {
    canvas->setCount(3);
    RemoveSpy spy(*canvas);
    canvas->setEnabled(false);
    EXPECT_FALSE(canvas->bEnabled());
    EXPECT_FALSE(canvas->titleField()->isEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(canvas->tile(i)->bEnabled()) << i;
    canvas->insertMovieAt(0);
    EXPECT_FALSE(canvas->tile(0)->bEnabled()) << "a tile made while disabled is disabled";

    test::click(canvas->tile(1), centreOf(1));
    canvas->movieClicked(canvas->tile(2), nullptr);
    EXPECT_TRUE(canvas->selectedIndexes().empty());

    canvas->tile(1)->setHighlight(true);
    test::LogCapture log;
    test::pressKey(canvas.get(), Qt::Key_Backspace);
    EXPECT_TRUE(spy.removed.empty());
    EXPECT_FALSE(log.contains("Key Pressed")) << "no key is logged while disabled";

    canvas->setEnabled(true);
    EXPECT_TRUE(canvas->titleField()->isEnabled());
    test::pressKey(canvas.get(), Qt::Key_Backspace);
    EXPECT_EQ(spy.removed, (std::vector<int>{1}));
}

TEST(CanvasWithoutPage, NoTemplateOrAPageOfNoSizeDrawsBlackAndPlacesNoTile) {
    test::application();
    DVDView::setAnimationsEnabled(true); // even animated, a tile without room does not move
    QTemporaryDir dir;
    const QString path = writeTemplateFile(
        dir, {{"standard", makeTemplate("Empty", {{"base-size", "SIZE(0,0)"},
                                                  {"usable", "RECT(0,0,100,100)"},
                                                  {"text", QVariantMap{{"rect", "RECT(10,10,50,20)"}}}})}});
    MenuTemplateMulti zero(path);
    zero.setRatio(3);
    test::ScopedImages images({{DVDView::kOverlayImage, test::solidImage(16, 9, Qt::magenta)}});

    for (MenuTemplateMulti* page : {static_cast<MenuTemplateMulti*>(nullptr), &zero}) {
        DVDView canvas;
        canvas.resize(400, 300);
        canvas.setTemplate(page);
        canvas.setCount(3);
        canvas.insertMovieAt(1);
        for (int i = 0; i < canvas.movieCount(); ++i)
            EXPECT_TRUE(canvas.tile(i)->geometry().isEmpty()) << i;
        EXPECT_EQ(canvas.scale(), 0);
        const QImage look = test::render(&canvas);
        for (QPoint p : {QPoint(0, 0), QPoint(200, 150), QPoint(399, 299)})
            EXPECT_EQ(look.pixelColor(p), QColor(Qt::black));
        canvas.removeAllMovies();
    }
    DVDView::setAnimationsEnabled(true);
}

TEST_F(Canvas, LooksWithNoneOneFiveAndSixteenTiles) {
    const QColor colours[] = {QColor(200, 60, 60), QColor(60, 160, 90), QColor(70, 90, 200),
                              QColor(200, 170, 40)};
    for (int n : {0, 1, 5, 16}) {
        auto look = std::make_unique<DVDView>();
        look->resize(960, 540);
        look->setTemplate(menu.get());
        if (n > 0) look->setCount(n);
        for (int i = 0; i < n; ++i) {
            look->setLoading(i, QString("Movie %1").arg(i + 1));
            if (i % 3 != 2) look->setLoaded(i, test::solidImage(320, 180, colours[i % 4]));
        }
        if (n == 5) look->tile(1)->setHighlight(true);
        look->show();
        QCoreApplication::processEvents();
        test::saveLook(test::render(look.get()), QString("canvas-%1").arg(n));
    }
    // Wide and tall windows, and a pending drop with its gap and marker.
    canvas->setCount(3);
    canvas->resize(1400, 400);
    test::saveLook(test::render(canvas.get()), "canvas-3-wide");
    canvas->resize(500, 800);
    test::saveLook(test::render(canvas.get()), "canvas-3-tall");
    canvas->resize(960, 540);
    menu->setDropRow(1, 0);
    canvas->resetFrames(false);
    test::saveLook(test::render(canvas.get()), "canvas-3-drop");
    menu->clearDrop();
}
