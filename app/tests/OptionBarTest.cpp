#include <gtest/gtest.h>

#include "CapacityView.h"
#include "NotificationNames.h"
#include "OptionBarView.h"
#include "OptionButton.h"
#include "ViewTestSupport.h"

#include "../../Common/tests/TestApplication.h"

TEST(OptionBar, ChildrenSitInACentredRowWithTenUnitGaps) {
    struct Case {
        double width;
        int count;
        std::vector<int> xs;
    };
    const Case cases[] = {
        {1000, 4, {85, 295, 505, 715}},
        {800, 4, {-15, 195, 405, 615}}, // row 830: starts left of the bar
        {799, 4, {-15, 195, 405, 615}}, // -15.5 truncated toward zero
        {200, 1, {0}},
        {500, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionBarView::childPositions(c.width, c.count), c.xs) << c.width << " " << c.count;

    test::application();
    OptionBarView bar;
    bar.resize(1000, OptionBarView::kBarHeight);
    bar.show(); // resize events reach a shown widget at once
    std::vector<int> xs;
    for (QWidget* child :
         {static_cast<QWidget*>(bar.btnTheme()), static_cast<QWidget*>(bar.btnSound()),
          static_cast<QWidget*>(bar.btnShowTitles()), static_cast<QWidget*>(bar.btnCapacity())}) {
        xs.push_back(child->x());
        EXPECT_EQ(child->width(), 200);
    }
    EXPECT_EQ(xs, (std::vector<int>{85, 295, 505, 715}));
    const int y = bar.btnTheme()->y(), h = bar.btnTheme()->height();
    bar.resize(800, OptionBarView::kBarHeight);
    EXPECT_EQ(bar.btnTheme()->x(), -15) << "laid out again on every resize";
    EXPECT_EQ(bar.btnTheme()->y(), y) << "y and height kept";
    EXPECT_EQ(bar.btnTheme()->height(), h);
}

TEST(OptionBar, ThemeIconRegion) {
    const std::pair<QSizeF, QRectF> cases[] = {
        {{60, 62}, {15, 15.5, 30, 31}},
        {{20, 20}, {-5, -5.5, 30, 31}},
        {{30, 31}, {0, 0, 30, 31}},
    };
    for (const auto& [size, region] : cases)
        EXPECT_EQ(OptionBarView::themeIconRegion(size), region) << size.width();
}

TEST(OptionBar, ButtonPicturesAreComposedUnderTheOverlay) {
    test::application();
    // An overlay that is clear but for a white top row, so what lies under it shows.
    QImage overlay = test::solidImage(34, 35, Qt::transparent);
    for (int x = 0; x < 34; ++x)
        overlay.setPixelColor(x, 0, Qt::white);
    test::ScopedImages pictures({{"controlbar_thumb_overlay.png", overlay}});

    // A 60 x 62 icon: blue in its central 30 x 31, red around it.
    QImage icon = test::solidImage(60, 62, Qt::red);
    {
        QPainter p(&icon);
        p.fillRect(QRectF(15, 15.5, 30, 31), Qt::blue);
    }
    QImage theme = OptionBarView::themePicture(icon);
    EXPECT_EQ(theme.size(), QSize(34, 35));
    EXPECT_EQ(theme.pixelColor(17, 17), QColor(Qt::blue)) << "the centre, unscaled";
    EXPECT_EQ(theme.pixelColor(1, 17).alpha(), 0) << "outside (2, 2, 30, 31) stays clear";
    EXPECT_EQ(theme.pixelColor(17, 0), QColor(Qt::white)) << "overlay on top";

    // A 20 x 20 icon covers only the middle of the region; the rest stays clear.
    theme = OptionBarView::themePicture(test::solidImage(20, 20, Qt::green));
    EXPECT_EQ(theme.pixelColor(17, 17), QColor(Qt::green));
    EXPECT_EQ(theme.pixelColor(3, 17).alpha(), 0);
    EXPECT_EQ(theme.pixelColor(7, 17), QColor(Qt::green)) << "icon from x 2 + 5";
    EXPECT_EQ(theme.pixelColor(6, 17).alpha(), 0);

    const QImage sound = OptionBarView::soundPicture(test::solidImage(300, 300, Qt::yellow));
    EXPECT_EQ(sound.pixelColor(0, 34), QColor(Qt::yellow)) << "artwork scaled over the whole";
    EXPECT_EQ(sound.pixelColor(33, 1), QColor(Qt::yellow));

    // No icon or artwork: the overlay alone.
    for (const QImage& picture :
         {OptionBarView::themePicture(QImage()), OptionBarView::soundPicture(QImage())}) {
        EXPECT_EQ(picture.pixelColor(17, 0), QColor(Qt::white));
        EXPECT_EQ(picture.pixelColor(17, 17).alpha(), 0);
    }
}

TEST(OptionBar, TheBackgroundPictureIsTiledOverTheWholeBar) {
    test::application();
    QImage tile = test::solidImage(10, 4, Qt::red);
    QPainter(&tile).fillRect(5, 0, 5, 4, Qt::blue);
    test::ScopedImages pictures({{"controlbar_background.png", tile}});
    OptionBarView bar;
    bar.resize(1000, OptionBarView::kBarHeight);
    QWidget* children[] = {bar.btnTheme(), bar.btnSound(), bar.btnShowTitles(), bar.btnCapacity()};
    for (QWidget* child : children)
        child->hide(); // the bar's own drawing only
    const QImage look = test::render(&bar);
    for (const int x : {0, 4, 20, 994})
        EXPECT_EQ(look.pixelColor(x, 1), QColor(Qt::red)) << x;
    for (const int x : {5, 9, 25, 999})
        EXPECT_EQ(look.pixelColor(x, OptionBarView::kBarHeight - 1), QColor(Qt::blue)) << x;
}

TEST(OptionBar, PassesValuesOnAndSignalsItsButtons) {
    test::application();
    OptionBarView bar;
    bar.setCapacity(0.25);
    bar.setSingleLayer(false);
    EXPECT_EQ(bar.btnCapacity()->capacityValue(), 0.25);
    EXPECT_FALSE(bar.btnCapacity()->isSingle());
    EXPECT_EQ(bar.btnCapacity()->toolTip(), "DVD Capacity: 75% Remaining");

    bar.setShowMovieTitles(true);
    EXPECT_TRUE(bar.bShowMovieTitles());
    EXPECT_TRUE(bar.btnShowTitles()->isChecked());
    bar.setShowMovieTitles(false);
    EXPECT_FALSE(bar.bShowMovieTitles());

    bar.setTheme("Aurora", QImage());
    EXPECT_EQ(bar.btnTheme()->text(), "Aurora");
    bar.setSound("No Soundtrack", QImage());
    EXPECT_EQ(bar.btnSound()->text(), "No Soundtrack");

    std::vector<std::pair<QString, QWidget*>> signalled;
    QObject::connect(&bar, &OptionBarView::optionTheme, [&](QWidget* w) {
        signalled.push_back({"theme", w});
    });
    QObject::connect(&bar, &OptionBarView::optionSound, [&](QWidget* w) {
        signalled.push_back({"sound", w});
    });
    QObject::connect(&bar, &OptionBarView::optionShowTitles, [&](QWidget* w) {
        signalled.push_back({"titles", w});
    });
    bar.btnTheme()->click();
    bar.btnSound()->click();
    bar.btnShowTitles()->click();
    ASSERT_EQ(signalled.size(), 3u);
    EXPECT_EQ(signalled[0], std::make_pair(QString("theme"), static_cast<QWidget*>(bar.btnTheme())));
    EXPECT_EQ(signalled[1], std::make_pair(QString("sound"), static_cast<QWidget*>(bar.btnSound())));
    EXPECT_EQ(signalled[2], std::make_pair(QString("titles"), static_cast<QWidget*>(bar.btnShowTitles())));
    EXPECT_TRUE(bar.bShowMovieTitles()) << "the toggle flipped by its click";

    test::PostRecorder clicks(notifications::kCapacityClicked);
    test::click(bar.btnCapacity(), {20, 20});
    ASSERT_EQ(clicks.posts.size(), 1u);
    EXPECT_EQ(clicks.posts[0].sender, &bar) << "the document observes the bar";
}

// A look for a person, with the bundle's art: the bar at 0, 0.5, 0.994, 1.5 and dual-layer 0.7,
// with theme and soundtrack pictures.
TEST(OptionBarLook, FiveCapacities) {
    test::application();
    const std::pair<double, bool> capacities[] = {
        {0, true}, {0.5, true}, {0.994, true}, {1.5, true}, {0.7, false}};
    QImage look(1000, OptionBarView::kBarHeight * 5, QImage::Format_ARGB32_Premultiplied);
    look.fill(Qt::black);
    QPainter painter(&look);
    int row = 0;
    for (const auto& [value, single] : capacities) {
        OptionBarView bar;
        bar.resize(1000, OptionBarView::kBarHeight);
        bar.show();
        bar.setTheme("Aurora", QImage(":/aurora-icon-small.png"));
        const QImage cover = test::solidImage(120, 120, QColor(200, 80, 160));
        bar.setSound("Summer Song", cover);
        bar.setShowMovieTitles(row % 2 == 0);
        bar.setCapacity(value);
        bar.setSingleLayer(single);
        bar.render(&painter, QPoint(0, OptionBarView::kBarHeight * row++));
    }
    painter.end();
    test::saveLook(look, "OptionBarView");
}
