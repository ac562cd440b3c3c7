#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

#include "DVDMovieView.h"
#include "DVDTextField.h"
#include "MenuTemplateMulti.h"
#include "MovieCanvas.h"
#include "NotificationNames.h"
#include "SmallButton.h"
#include "ViewTestSupport.h"

#include "../../Common/tests/LogCapture.h"
#include "../../Common/tests/TemplateFiles.h"
#include "../../Common/tests/TestApplication.h"

namespace {

// The canvas side of a tile: records what reaches it.
class FakeCanvas : public QWidget, public MovieCanvas {
public:
    void movieClicked(DVDMovieView* tile, QMouseEvent*) override { clicked.push_back(tile); }
    void movieDragged(DVDMovieView* tile, QMouseEvent*) override { dragged.push_back(tile); }
    void keyDown(QKeyEvent* event) override { keys.push_back(event->key()); }
    const void* notificationSender() const override { return &senderIdentity; }

    std::vector<DVDMovieView*> clicked, dragged;
    std::vector<int> keys;
    int senderIdentity = 0; // the canvas as the document knows it
};

class MovieTile : public ::testing::Test {
protected:
    void SetUp() override {
        test::application();
        // A 1280 x 720 page: one cell, 40-unit title strips in a 24-pixel font, yellow titles.
        const QVariantMap variant{
            {"base-size", "SIZE(1280,720)"},
            {"usable", "RECT(60,40,1160,530)"},
            {"movietext",
             QVariantMap{{"height", 40}, {"font", "FONT(24,DejaVu Sans)"}, {"colour", "COLOUR(255,255,0)"}}},
            {"frame", QVariantMap{{"type", "padded"},
                                  {"padding", 4},
                                  {"fill-colour", "COLOUR(90,90,90)"},
                                  {"select-colour", "COLOUR(0,120,255)"},
                                  {"border-colour", "COLOUR(255,255,255)"}}}};
        menu = std::make_unique<MenuTemplateMulti>(
            writeTemplateFile(dir, {{"standard", makeTemplate("Standard", variant)}}));
        menu->setRatio(3);
        menu->setShowMovieTitles(true);
        menu->setMovieCount(1);

        canvasWidget = std::make_unique<FakeCanvas>();
        canvasWidget->resize(800, 600);
        tile = new DVDMovieView(canvasWidget.get());
        tile->setGeometry(40, 30, 400, 300);
        tile->setMtemplate(menu.get());
    }

    // The thumbnail rectangle in Qt's coordinates of the tile.
    QRectF thumbInTile() const {
        const Rect t = menu->getThumbRectForBounds({0, 0, 400, 300}, DVDMovieView::kThumbLayoutSize);
        return {t.x, 300 - t.maxY(), t.width, t.height};
    }

    QTemporaryDir dir;
    std::unique_ptr<MenuTemplateMulti> menu;
    std::unique_ptr<FakeCanvas> canvasWidget;
    FakeCanvas& canvas() { return *canvasWidget; }
    DVDMovieView* tile = nullptr;
};

} // namespace

TEST(MovieTileGeometry, ThumbnailCropKeepsTheCentreAtTheRectanglesAspect) {
    struct Case {
        double w, h;
        Rect t, source;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 160, 120}, {160, 0, 960, 720}},
        // k is just above 32/27, so 480 / k truncates to 404.
        {720, 480, {0, 0, 160, 90}, {0, 38, 720, 404}},
        {1920, 1080, {10, 20, 320, 180}, {0, 0, 1920, 1080}}, // same aspect: the whole picture
        {400, 300, {0, 0, 160, 90}, {0, 37, 400, 225}},       // from the bottom: 37 below, 38 above
        {0, 720, {0, 0, 160, 90}, {}},                        // no picture
        {1280, 0, {0, 0, 160, 90}, {}},
        {1280, 720, {0, 0, 0, 90}, {}}, // no room: nothing, and no division by zero
        {1280, 720, {0, 0, 160, 0}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DVDMovieView::thumbSourceRect(c.w, c.h, c.t), c.source) << c.w << "x" << c.h;
}

TEST(MovieTileGeometry, SizesAndTheRemoveButton) {
    const std::pair<double, int> loading[] = {{150, 24}, {60, 12}, {120, 24}, {119, 23},
                                              {4, 0},    {0, 0},   {-5, 0}};
    for (const auto& [height, size] : loading)
        EXPECT_EQ(DVDMovieView::loadingFontSize(height), size) << height;

    EXPECT_EQ(DVDMovieView::removeButtonFrame({100, 50, 160, 90}), (Rect{235, 115, 20, 20}));

    EXPECT_EQ(DVDMovieView::titleFontSize(20, 40, 24), 12);
    EXPECT_EQ(DVDMovieView::titleFontSize(25, 40, 24), 15);
    EXPECT_EQ(DVDMovieView::titleFontSize(20, 0, 24), 0) << "no title height: no font";
    EXPECT_EQ(DVDMovieView::titleFontSize(20, 40, 0), 0);
}

TEST_F(MovieTile, TitleFieldFollowsTheTemplatesTitleStrip) {
    EXPECT_FALSE(tile->titleFieldShown()) << "not a child before the first drawing";
    EXPECT_EQ(tile->fontSize(), -1);
    tile->layoutControls();
    ASSERT_TRUE(tile->titleFieldShown());

    const Rect u = menu->getTitleRectForBounds({0, 0, 400, 300});
    ASSERT_FALSE(isEmptyRect(u));
    EXPECT_EQ(tile->titleField()->geometry(),
              QRect(int(u.x), int(300 - u.maxY()), int(u.width), int(u.height)))
        << "the strip flipped to the tile's top-left coordinates";
    const int size = DVDMovieView::titleFontSize(u.height, 40, 24);
    EXPECT_GT(size, 0);
    EXPECT_EQ(tile->fontSize(), size);
    EXPECT_EQ(tile->titleField()->font().pixelSize(), size);
    EXPECT_EQ(tile->titleField()->palette().color(QPalette::Text), QColor(255, 255, 0));

    // The font is given only when the size changes, so a font set meanwhile stays.
    QFont other = tile->titleField()->font();
    other.setItalic(true);
    tile->titleField()->setFont(other);
    tile->layoutControls();
    EXPECT_TRUE(tile->titleField()->font().italic());
    tile->resize(400, 360); // a taller strip: a new size
    test::render(tile);
    EXPECT_NE(tile->fontSize(), size);
    EXPECT_FALSE(tile->titleField()->font().italic());

    menu->setShowMovieTitles(false);
    test::render(tile);
    EXPECT_FALSE(tile->titleFieldShown()) << "titles hidden: the field leaves at the next drawing";
    EXPECT_EQ(tile->titleField()->parentWidget(), nullptr);
    menu->setShowMovieTitles(true);
    test::render(tile);
    EXPECT_TRUE(tile->titleFieldShown()) << "and comes back";
    EXPECT_TRUE(tile->titleField()->isVisibleTo(tile));
}

TEST_F(MovieTile, TitlesShowAsGivenAndOnlyTypingPosts) {
    test::PostRecorder changes(notifications::kTitleChanged);
    tile->setTitle("Tom & Jerry");
    EXPECT_EQ(tile->title(), "Tom & Jerry") << "an ampersand stays";
    tile->setTitle(QString());
    EXPECT_EQ(tile->title(), "");
    EXPECT_TRUE(changes.posts.empty()) << "setting a title posts nothing";

    tile->setIndex(3);
    tile->layoutControls();
    test::pressKey(tile->titleField(), Qt::Key_A, "a");
    test::pressKey(tile->titleField(), Qt::Key_B, "b");
    ASSERT_EQ(changes.posts.size(), 2u);
    const Notification& last = changes.posts.back();
    EXPECT_EQ(last.sender, canvas().notificationSender()) << "the canvas is the sender";
    EXPECT_EQ(last.userInfo.value(notifications::kTitleKey).toString(), "ab");
    EXPECT_EQ(last.userInfo.value(notifications::kIndexKey), QVariant(3));
}

TEST_F(MovieTile, LongTitlesAreCutOnlyOnScreen) {
    tile->layoutControls();
    const QString longTitle(200, QChar('W'));
    tile->setTitle(longTitle);
    EXPECT_EQ(tile->title(), longTitle) << "the text stays whole";
    const QString shown = tile->titleField()->displayedText();
    EXPECT_LT(shown.size(), longTitle.size());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << "cut at the tail";
}

TEST_F(MovieTile, RemoveButtonSitsAtTheThumbnailsTopRightAndPostsTheIndex) {
    EXPECT_TRUE(tile->removeButton()->isHidden()) << "hidden until the first drawing";
    EXPECT_EQ(tile->removeButton()->alphaValue(), 0.5);
    tile->layoutControls();
    EXPECT_FALSE(tile->removeButton()->isHidden());
    const QRectF t = thumbInTile();
    EXPECT_EQ(tile->removeButton()->geometry(), QRect(int(t.right()) - 25, int(t.top()) + 5, 20, 20));

    tile->setIndex(2);
    test::PostRecorder removes(notifications::kRemoveMovie);
    test::click(tile->removeButton(), {10, 10});
    ASSERT_EQ(removes.posts.size(), 1u);
    EXPECT_EQ(removes.posts[0].sender, canvas().notificationSender());
    EXPECT_EQ(removes.posts[0].userInfo, (QVariantMap{{notifications::kIndexKey, 2}}));
    EXPECT_TRUE(canvas().clicked.empty()) << "the button's click is not a tile click";

    tile->setEnabled(false);
    EXPECT_FALSE(tile->removeButton()->isEnabled());
    EXPECT_FALSE(tile->titleField()->isEnabled());
    test::enter(tile->removeButton());
    EXPECT_EQ(tile->removeButton()->alphaValue(), 0.5);
    test::click(tile->removeButton(), {10, 10});
    EXPECT_EQ(removes.posts.size(), 1u) << "disabled: nothing";
}

TEST_F(MovieTile, ClicksAndDragsGoToTheCanvasOnlyWhileEnabled) {
    test::click(tile, {200, 150});
    ASSERT_EQ(canvas().clicked.size(), 1u);
    EXPECT_EQ(canvas().clicked[0], tile);

    test::sendMouse(tile, QEvent::MouseButtonPress, {200, 150});
    test::sendMouse(tile, QEvent::MouseMove, {201, 150}); // within the drag distance
    EXPECT_TRUE(canvas().dragged.empty());
    test::sendMouse(tile, QEvent::MouseMove, {240, 150});
    test::sendMouse(tile, QEvent::MouseMove, {260, 150});
    test::sendMouse(tile, QEvent::MouseButtonRelease, {260, 150});
    EXPECT_EQ(canvas().dragged.size(), 1u) << "one drag per press";
    EXPECT_EQ(canvas().clicked.size(), 1u) << "a drag is not a click";

    tile->setEnabled(false);
    test::click(tile, {200, 150});
    test::sendMouse(tile, QEvent::MouseButtonPress, {200, 150});
    test::sendMouse(tile, QEvent::MouseMove, {260, 150});
    EXPECT_EQ(canvas().clicked.size(), 1u);
    EXPECT_EQ(canvas().dragged.size(), 1u);
}

TEST_F(MovieTile, EveryKeyReachesTheCanvasEvenWhileDisabled) {
    test::LogCapture log;
    tile->setEnabled(false);
    test::pressKey(tile, Qt::Key_Backspace);
    tile->setEnabled(true);
    test::pressKey(tile, Qt::Key_Delete);
    EXPECT_EQ(canvas().keys, (std::vector<int>{Qt::Key_Backspace, Qt::Key_Delete}));
    EXPECT_TRUE(log.contains(QString("DVDMovieView Key Pressed = %1").arg(int(Qt::Key_Delete))));
}

TEST_F(MovieTile, LoadingTileShowsBlackWithWhiteText) {
    tile->setBLoaded(false);
    const QImage look = test::render(tile);
    test::saveLook(look, "DVDMovieView-loading");
    const QRectF t = thumbInTile();
    EXPECT_EQ(look.pixelColor(int(t.left()) + 3, int(t.top()) + 3), QColor(Qt::black));
    int white = 0;
    for (int x = int(t.left()); x < int(t.right()); ++x)
        white += look.pixelColor(x, int(t.center().y())).lightness() > 200;
    EXPECT_GT(white, 5) << "the text crosses the middle of the thumbnail";
}

TEST_F(MovieTile, LoadedTileDrawsTheCroppedThumbnailOrNothing) {
    // A 4:3 picture in a 16:9 rectangle: only its middle rows show (38 red rows above, 37 blue
    // below are cut away).
    QImage picture = test::solidImage(400, 300, Qt::green);
    {
        QPainter p(&picture);
        p.fillRect(0, 0, 400, 38, Qt::red);
        p.fillRect(0, 263, 400, 37, Qt::blue);
    }
    tile->setBLoaded(true);
    tile->setImgThumb(picture);
    QImage look = test::render(tile);
    test::saveLook(look, "DVDMovieView-loaded");
    const QRectF t = thumbInTile();
    for (const int y : {int(t.top()), int(t.center().y()), int(t.bottom()) - 1}) {
        const QColor c = look.pixelColor(int(t.center().x()), y);
        EXPECT_GT(c.green(), 200) << y;
        EXPECT_LT(c.red(), 30) << y;
        EXPECT_LT(c.blue(), 30) << y;
    }

    // Loaded without a picture, or with an empty one: nothing inside the thumbnail.
    for (const QImage& none : {QImage(), QImage(0, 0, QImage::Format_ARGB32)}) {
        tile->setImgThumb(none);
        look = test::render(tile);
        EXPECT_EQ(look.pixelColor(t.center().toPoint()).alpha(), 0);
    }

    // The frame is drawn around the thumbnail, in the selection colour when highlighted.
    const QPoint band(int(t.center().x()), int(t.top()) - 2);
    EXPECT_EQ(test::render(tile).pixelColor(band), QColor(90, 90, 90));
    tile->setHighlight(true);
    EXPECT_EQ(test::render(tile).pixelColor(band), QColor(0, 120, 255));
}

TEST_F(MovieTile, AFrameThatFillsItsRectangleStillLeavesThePictureShowing) {
    const QVariantMap variant{
        {"base-size", "SIZE(1280,720)"},
        {"usable", "RECT(60,40,1160,530)"},
        {"movietext", QVariantMap{{"height", 40}}},
        {"frame", QVariantMap{{"type", "rounded"}, {"padding", 8}, {"colour", "COLOUR(200,255,240)"}}}};
    MenuTemplateMulti rounded(
        writeTemplateFile(dir, {{"standard", makeTemplate("Standard", variant)}}, "r.plist"));
    rounded.setRatio(3);
    rounded.setShowMovieTitles(true);
    rounded.setMovieCount(1);
    tile->setMtemplate(&rounded);
    tile->setBLoaded(true);
    tile->setImgThumb(test::solidImage(160, 90, Qt::green));
    const QImage look = test::render(tile);
    const QRectF t = thumbInTile();
    EXPECT_EQ(look.pixelColor(t.center().toPoint()), QColor(Qt::green)) << "the picture shows";
    EXPECT_EQ(look.pixelColor(int(t.left()) + 1, int(t.top()) + 1), QColor(Qt::green));
    EXPECT_EQ(look.pixelColor(int(t.center().x()), int(t.top()) - 3), QColor(200, 255, 240))
        << "the frame around it";
}

TEST_F(MovieTile, WithoutTemplateNothingIsDrawn) {
    tile->setMtemplate(nullptr);
    tile->setBLoaded(false);
    const QImage look = test::render(tile);
    for (int y = 0; y < look.height(); y += 7)
        for (int x = 0; x < look.width(); x += 7)
            ASSERT_EQ(look.pixelColor(x, y).alpha(), 0) << x << "," << y;
    EXPECT_TRUE(tile->removeButton()->isHidden());
    EXPECT_FALSE(tile->titleFieldShown());
}

// A look for a person, with the bundle's art: three tiles of the bundled standard theme on its page (loading,
// loaded, selected with a hover on its remove button), then the same page with titles off.
TEST(MovieTileLook, TilesOnTheStandardPage) {
    test::application();
    MenuTemplateMulti menu(MenuTemplate::kDefaultTemplateFile, "standard");
    menu.setRatio(3);
    for (const bool titles : {true, false}) {
        menu.setShowMovieTitles(titles);
        menu.setMovieCount(3);
        const Size page = menu.getBaseSize();
        ASSERT_GT(page.width, 0);
        QWidget canvas;
        canvas.resize(int(page.width), int(page.height));
        QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&picture);
            QLinearGradient sky(0, 0, 0, 360);
            sky.setColorAt(0, QColor(70, 140, 220));
            sky.setColorAt(1, QColor(30, 120, 60));
            p.fillRect(picture.rect(), sky);
        }
        const char* names[] = {"Loading tile", "Summer Holiday at the Lake with the Whole Family",
                               "Selected"};
        std::vector<DVDMovieView*> tiles;
        for (int i = 0; i < 3; ++i) {
            auto* tile = new DVDMovieView(&canvas);
            const Rect r = roundRect(menu.getMovieRect(i), 1);
            tile->setGeometry(int(r.x), int(page.height - r.maxY()), int(r.width), int(r.height));
            tile->setMtemplate(&menu);
            tile->setIndex(i);
            tile->setTitle(names[i]);
            tile->setBLoaded(i > 0);
            tile->setImgThumb(picture);
            tile->setHighlight(i == 2);
            tile->layoutControls();
            tiles.push_back(tile);
        }
        test::enter(tiles[2]->removeButton());
        QImage look(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&look);
            menu.drawBackground(p, page.height, rectFromSize(page));
            canvas.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        test::saveLook(look, titles ? "DVDMovieView-page" : "DVDMovieView-page-no-titles");
        EXPECT_EQ(tiles[1]->titleFieldShown(), titles);
    }
}
