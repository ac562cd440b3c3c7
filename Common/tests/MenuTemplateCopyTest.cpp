#include "MenuTemplateMulti.h"

#include <gtest/gtest.h>

#include "GuiTestApp.h"

namespace {

TEST(MenuTemplateCopy, KeepsThePageAndGoesItsOwnWay) {
    ensureGuiApplication();
    MenuTemplateMulti menu(MenuTemplate::kDefaultTemplateFile);
    menu.setRatio(3);
    menu.setShowMovieTitles(true);
    menu.setMovieCount(3);
    const std::unique_ptr<MenuTemplateMulti> copy = menu.copy();

    EXPECT_EQ(copy->getThemeIdentifier(), menu.getThemeIdentifier());
    EXPECT_EQ(copy->getRatio(), 3);
    EXPECT_EQ(copy->getBaseSize(), menu.getBaseSize());
    EXPECT_TRUE(copy->getShowMovieTitles());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy->getMovieThumbRect(i), menu.getMovieThumbRect(i)) << i;

    // Changes on either side stay there.
    const Rect firstOfThree = copy->getMovieThumbRect(0);
    menu.setMovieCount(1);
    menu.setRatio(0);
    EXPECT_EQ(copy->getMovieThumbRect(0), firstOfThree);
    EXPECT_EQ(copy->getRatio(), 3);
    copy->setShowMovieTitles(false);
    EXPECT_TRUE(menu.getShowMovieTitles());
}

} // namespace
