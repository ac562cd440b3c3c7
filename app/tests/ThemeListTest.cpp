#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QTemporaryDir>

#include "NotificationNames.h"
#include "ThemeView.h"
#include "ViewTestSupport.h"

#include "../../Common/tests/TemplateFiles.h"
#include "../../Common/tests/TestApplication.h"

namespace {

class ThemeList : public ::testing::Test {
protected:
    void SetUp() override {
        test::application();
        const QVariantMap variant{{"base-size", "SIZE(1280,720)"}, {"usable", "RECT(60,40,1160,530)"}};
        QVariantMap themes;
        int index = 0;
        for (const char* id : {"ocean", "forest", "desert"}) {
            QVariantMap theme = makeTemplate(QString(id).toUpper(), variant);
            theme["index"] = ++index;
            themes[id] = theme;
        }
        path = writeTemplateFile(dir, themes);
        list = std::make_unique<ThemeView>(nullptr, path);
    }

    QTemporaryDir dir;
    QString path;
    test::ScopedImages icons{{{"OCEAN-large", test::solidImage(40, 30, Qt::cyan)},
                              {"FOREST-large", test::solidImage(40, 30, Qt::green)},
                              {"FOREST-small", test::solidImage(20, 10, Qt::darkGreen)},
                              {"DESERT-large", test::solidImage(40, 30, Qt::yellow)}}};
    std::unique_ptr<ThemeView> list;
};

} // namespace

TEST(ThemeListGeometry, RowsFromTheTopInAYUpList) {
    // Three themes: 162 high. Icons 40 x 30, names 15 high.
    const ThemeView::RowGeometry rows[] = {
        {{0, 110, 240, 52}, {9, 123, 40, 30}, {63, 129}, 109, 108},
        {{0, 56, 240, 52}, {9, 69, 40, 30}, {63, 75}, 55, 54},
        {{0, 2, 240, 52}, {9, 15, 40, 30}, {63, 21}, 1, 0},
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ThemeView::rowGeometry(i, 162, 240, {40, 30}, 15), rows[i]) << i;

    EXPECT_EQ(ThemeView::iconDrawSize({40, 30}), (Size{40, 30})) << "own size when it fits";
    EXPECT_EQ(ThemeView::iconDrawSize({40, 34}), (Size{40, 34}));
    EXPECT_EQ(ThemeView::iconDrawSize({192, 108}), (Size{60, 34})) << "taller than the room: scaled down";
    EXPECT_EQ(ThemeView::iconDrawSize({0, 0}), (Size{0, 0}));

    const std::pair<double, int> pointer[] = {
        {162, 0}, {110, 0}, {108.5, 0}, // the gap below a row counts as that row
        {108, 1}, {56, 1},  {54.2, 1},  {54, 2}, {1, 2}, {0, 3}, {-5, 3}, {170, 0},
    };
    for (const auto& [y, row] : pointer)
        EXPECT_EQ(ThemeView::rolloverFor(162, y), row) << y;
    EXPECT_EQ(ThemeView::rolloverFor(162.7, 108.5), 0) << "the height is truncated first";
}

TEST_F(ThemeList, ReadsTheThemesOnceAndStartsWithTheFirst) {
    EXPECT_EQ(list->themeCount(), 3);
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_EQ(list->rolloverIndex(), -1);
    list->calculateFrame();
    EXPECT_EQ(list->geometry(), QRect(0, 0, 240, 162));
    EXPECT_EQ(list->getIdentifier(), "ocean");
    EXPECT_EQ(list->getName(), "OCEAN");
    EXPECT_EQ(list->nameAtIndex(1), "FOREST");
    EXPECT_EQ(list->identifierAtIndex(2), "desert");
    EXPECT_EQ(list->iconAtIndex(2).pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_TRUE(list->nameAtIndex(3).isEmpty()) << "outside the list: empty";
    EXPECT_TRUE(list->iconAtIndex(-1).isNull());
}

TEST_F(ThemeList, SetThemePostsThemeSelectedWithTheIdentifier) {
    test::AllPosts all;
    test::PostRecorder selected(notifications::kThemeSelected);
    list->setTheme("forest");
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_EQ(list->getIconSmall().pixelColor(0, 0), QColor(Qt::darkGreen));
    list->setTheme("forest"); // already chosen: posted again
    list->setTheme("tundra"); // unknown: nothing
    EXPECT_EQ(list->selectedIndex(), 1);
    ASSERT_EQ(selected.posts.size(), 2u);
    EXPECT_EQ(selected.posts[0].sender, list.get());
    EXPECT_EQ(selected.posts[0].userInfo, (QVariantMap{{"name", "forest"}}))
        << "the identifier, not the name";
    EXPECT_FALSE(all.names.contains(notifications::kOptionPopupDone)) << "setting is not picking";
}

TEST_F(ThemeList, APickClosesThePopupThenReportsTheTheme) {
    test::enter(list.get(), {10, 10});
    test::sendMouse(list.get(), QEvent::MouseMove, {100, 60}, Qt::NoButton); // Qt y 60: row 1
    EXPECT_EQ(list->rolloverIndex(), 1);

    test::AllPosts all;
    test::PostRecorder selected(notifications::kThemeSelected);
    test::click(list.get(), {100, 60});
    EXPECT_EQ(all.names, (QStringList{"OptionPopupDone", "ThemeSelected"}));
    ASSERT_EQ(selected.posts.size(), 1u);
    EXPECT_EQ(selected.posts[0].sender, list.get());
    EXPECT_EQ(selected.posts[0].userInfo.value("name"), "forest");
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_EQ(list->rolloverIndex(), -1);

    all.names.clear();
    test::click(list.get(), {100, 60}); // the pointer has not moved since: no row under it
    EXPECT_TRUE(all.names.isEmpty());

    test::sendMouse(list.get(), QEvent::MouseMove, {100, 170}, Qt::NoButton); // below the last row
    EXPECT_EQ(list->rolloverIndex(), 3);
    test::click(list.get(), {100, 170});
    EXPECT_TRUE(all.names.isEmpty()) << "no theme there";

    test::sendMouse(list.get(), QEvent::MouseMove, {100, 10}, Qt::NoButton);
    test::leave(list.get());
    EXPECT_EQ(list->rolloverIndex(), -1);
}

TEST_F(ThemeList, LosingFocusClosesThePopup) {
    test::PostRecorder done(notifications::kOptionPopupDone);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(list.get(), &out);
    ASSERT_EQ(done.posts.size(), 1u);
    EXPECT_EQ(done.posts[0].sender, list.get());
    EXPECT_TRUE(done.posts[0].userInfo.isEmpty());
}

TEST_F(ThemeList, TakesTheFocusWhenShown) {
    list->show();
    list->activateWindow();
    EXPECT_TRUE(test::processEventsUntil([&] { return list->hasFocus(); }, 2000));
    list->hide();
}

TEST_F(ThemeList, RowsAreLitByChoiceAndPointer) {
    list->setTheme("ocean");
    test::enter(list.get());
    test::sendMouse(list.get(), QEvent::MouseMove, {100, 120}, Qt::NoButton); // row 2
    const QImage look = test::render(list.get());
    test::saveLook(look, "ThemeView-fixture");
    EXPECT_NEAR(look.pixelColor(200, 0).green(), 153, 2) << "the chosen row's gradient starts at the top";
    EXPECT_EQ(look.pixelColor(200, 0).blue(), 255);
    EXPECT_EQ(look.pixelColor(200, 50).blue(), 255);
    EXPECT_LT(look.pixelColor(200, 50).green(), 85);
    EXPECT_EQ(look.pixelColor(200, 54 + 20), QColor(46, 46, 46));
    EXPECT_EQ(look.pixelColor(200, 108 + 20), QColor(67, 67, 67)) << "rollover";
    EXPECT_EQ(look.pixelColor(200, 52), QColor(Qt::black)) << "separator just below the row";
    EXPECT_EQ(look.pixelColor(200, 53), QColor(98, 98, 98));
    EXPECT_EQ(look.pixelColor(9, 54 + 9), QColor(Qt::green)) << "icon 9 in, 9 below the row's top";
    EXPECT_EQ(look.pixelColor(8, 54 + 9), QColor(46, 46, 46));
}

TEST(ThemeListEmpty, ATemplateWithoutThemesGivesAnEmptyList) {
    test::application();
    ThemeView list(nullptr, test::processFolder() + "/no-such-template.plist");
    EXPECT_EQ(list.themeCount(), 0);
    list.calculateFrame();
    EXPECT_EQ(list.size(), QSize(240, 0));
    EXPECT_TRUE(list.getIdentifier().isEmpty());
    EXPECT_TRUE(list.getName().isEmpty());
    EXPECT_TRUE(list.getIconSmall().isNull());
    test::AllPosts all;
    list.setTheme("standard");
    test::sendMouse(&list, QEvent::MouseMove, {10, 0}, Qt::NoButton);
    test::click(&list, {10, 0});
    EXPECT_TRUE(all.names.isEmpty());
    (void)test::render(&list); // draws nothing, and does not fail
}

// A look for a person: the bundled themes with the second chosen and the pointer over the third.
TEST(ThemeListLook, BundledThemes) {
    test::application();
    ThemeView list;
    ASSERT_GE(list.themeCount(), 3);
    EXPECT_FALSE(list.iconAtIndex(0).isNull()) << "the themes' icons come from the bundle";
    list.setTheme(list.identifierAtIndex(1));
    test::enter(&list);
    test::sendMouse(&list, QEvent::MouseMove, {100, 54 * 2 + 20}, Qt::NoButton);
    test::saveLook(test::render(&list), "ThemeView");
}
