#include "MenuPageLayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GeometryPrint.h"
#include "GuiTestApp.h"
#include "MenuTemplateMulti.h"

namespace {

void expectRectNear(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << what;
}

MenuPageLayout layoutOf(Rect usable, int count) {
    MenuPageLayout layout;
    layout.usable = usable;
    layout.movieCount = count;
    return layout;
}

TEST(MenuPageLayout, GridRowsAndColumnsForEveryCount) {
    struct Case {
        int count, rows, columns;
    };
    const Case cases[] = {{-1, 1, 1}, {0, 1, 1},  {1, 1, 1},  {2, 2, 1},  {3, 2, 2},  {4, 2, 2},
                          {5, 3, 2},  {6, 3, 2},  {7, 3, 3},  {9, 3, 3},  {10, 4, 3}, {12, 4, 3},
                          {13, 4, 4}, {16, 4, 4}, {17, 5, 5}, {25, 5, 5}, {26, 6, 6}};
    for (const auto& c : cases) {
        int rows = 0, columns = 0;
        layoutOf({}, c.count).calculateGridRows(rows, columns);
        EXPECT_EQ(rows, c.rows) << c.count;
        EXPECT_EQ(columns, c.columns) << c.count;
    }
    int row, column;
    layoutOf({}, 5).calculateRow(row, column, 3);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
}

TEST(MenuPageLayout, CellsAreCappedAndThePartialRowCentred) {
    const double third = 1.0 / 3.0;
    struct Case {
        Rect usable;
        int count, index;
        Rect expected;
    };
    const Case cases[] = {
        // Two movies in one column; the width cap narrows each 1000 x 250 cell to 469.44.
        {{100, 100, 1000, 500}, 2, 0, {365.27777777777777, 350, 469.44444444444446, 250}},
        {{100, 100, 1000, 500}, 2, 1, {365.27777777777777, 100, 469.44444444444446, 250}},
        // 2 x 2 with three movies: 600 x 300 capped to 563.33; the third centred in its row.
        {{0, 0, 1200, 600}, 3, 0, {18 + third, 300, 563 + third, 300}},
        {{0, 0, 1200, 600}, 3, 1, {618 + third, 300, 563 + third, 300}},
        {{0, 0, 1200, 600}, 3, 2, {318 + third, 0, 563 + third, 300}},
        // Square cells get the height cap, moved up to the middle of their slot.
        {{0, 0, 1000, 1000}, 4, 0, {0, 594, 500, 312.5}},
        {{0, 0, 1000, 1000}, 4, 3, {500, 94, 500, 312.5}},
        // Truncated cell sizes: 1001 / 2 = 500.
        {{0, 0, 1001, 1001}, 4, 1, {500, 595, 500, 312.5}},
    };
    for (const auto& c : cases)
        expectRectNear(layoutOf(c.usable, c.count).getMovieRect(c.index), c.expected,
                       "count " + std::to_string(c.count) + " index " + std::to_string(c.index));
}

TEST(MenuPageLayout, TitleStripAndThumbnail) {
    MenuPageLayout layout = layoutOf({0, 0, 500, 300}, 1); // movie 0's cell is 300 high, as b
    layout.movieTitleHeight = 40;
    layout.bShowMovieTitles = true;
    EXPECT_EQ(layout.getMovieRect(0), (Rect{0, 0, 500, 300}));
    const Rect cell{0, 0, 400, 300};
    EXPECT_EQ(layout.getTitleRectForBounds(cell), (Rect{10, 0, 380, 40}));
    EXPECT_EQ(layout.getThumbRectForBounds(cell, MenuPageLayout::kThumbSize), (Rect{40, 50, 320, 180}));
    // Bounds at twice the scale: the strip scales with them.
    EXPECT_EQ(layout.getTitleRectForBounds({0, 0, 800, 600}), (Rect{10, 0, 780, 80}));
    // Height-limited thumbnail in a wide cell: H = 300 - 15 - 50, width 235 x 16/9.
    EXPECT_EQ(layout.getThumbRectForBounds({0, 0, 1000, 300}, MenuPageLayout::kThumbSize),
              (Rect{291, 50, 418, 235}));

    // Hidden titles: no strip, the thumbnail stands on b.y + 20, at most b.height - 30 high.
    layout.bShowMovieTitles = false;
    EXPECT_EQ(layout.getTitleRectForBounds(cell), (Rect{}));
    EXPECT_EQ(layout.getThumbRectForBounds({0, 0, 1000, 300}, MenuPageLayout::kThumbSize),
              (Rect{260, 20, 480, 270}));
    EXPECT_EQ(layout.getThumbRectForBounds(cell, MenuPageLayout::kThumbSize), (Rect{40, 20, 320, 180}));

    // Shown titles with no strip height are placed as hidden ones.
    layout.bShowMovieTitles = true;
    layout.movieTitleHeight = 0;
    EXPECT_TRUE(isEmptyRect(layout.getTitleRectForBounds(cell)));
    EXPECT_EQ(layout.getThumbRectForBounds(cell, MenuPageLayout::kThumbSize), (Rect{40, 20, 320, 180}));
}

TEST(MenuPageLayout, NeighboursRunInReadingOrderAndStayOnThePage) {
    struct Case {
        int count, button, up, down, left, right;
    };
    const Case cases[] = {
        {5, 1, 1, 3, 1, 2}, {5, 4, 2, 5, 3, 5}, {5, 5, 3, 5, 4, 5},   {1, 1, 1, 1, 1, 1},
        {2, 1, 1, 2, 1, 2}, {2, 2, 1, 2, 1, 2}, {16, 6, 2, 10, 5, 7}, {7, 3, 1, 6, 2, 4},
    };
    for (const auto& c : cases) {
        int up, down, left, right;
        layoutOf({}, c.count).getJoinButtonsFor(c.button, up, down, left, right);
        EXPECT_EQ((std::array{up, down, left, right}), (std::array{c.up, c.down, c.left, c.right}))
            << c.count << " movies, button " << c.button;
    }
}

TEST(MenuPageLayout, DropGapAndInsertPoint) {
    MenuPageLayout layout = layoutOf({0, 0, 1200, 600}, 4); // 2 x 2, cells 563.33 wide after the cap
    const Rect cell0 = layout.getMovieRect(0), cell1 = layout.getMovieRect(1), cell2 = layout.getMovieRect(2);
    EXPECT_EQ(layout.getInsertPoint(), (Point{0, 0}));

    layout.nDropRow = 0;
    layout.nDropCol = 1;
    const Rect moved0 = layout.getMovieRect(0), moved1 = layout.getMovieRect(1);
    EXPECT_DOUBLE_EQ(moved0.x, cell0.x - 70);
    EXPECT_DOUBLE_EQ(moved1.x, cell1.x + 70);
    EXPECT_EQ(layout.getMovieRect(2), cell2); // other rows keep their place
    const Point between = layout.getInsertPoint();
    EXPECT_DOUBLE_EQ(between.x, (moved0.maxX() + moved1.x) / 2);
    EXPECT_DOUBLE_EQ(between.y, moved1.midY());

    layout.nDropCol = 0; // before the first: left of it
    EXPECT_DOUBLE_EQ(layout.getInsertPoint().x, layout.getMovieRect(0).x - 70);
    layout.nDropCol = 2; // past the last column: right of the row's last cell
    EXPECT_DOUBLE_EQ(layout.getInsertPoint().x, layout.getMovieRect(1).maxX() + 70);
    layout.nDropRow = 1;
    layout.nDropCol = 1;
    layout.movieCount = 3; // k = 3 is past the movies: right of the last movie
    EXPECT_DOUBLE_EQ(layout.getInsertPoint().x, layout.getMovieRect(2).maxX() + 70);
    EXPECT_DOUBLE_EQ(layout.getInsertPoint().y, layout.getMovieRect(2).midY());
}

TEST(MenuPageLayout, PageWithoutUsableAreaLaysOutWithoutDividingByZero) {
    MenuPageLayout layout = layoutOf({}, 16);
    layout.bShowMovieTitles = true;
    layout.movieTitleHeight = 40;
    layout.nDropRow = 0;
    layout.nDropCol = 2;
    for (int i = 0; i < 16; ++i) {
        const Rect cell = layout.getMovieRect(i);
        const Rect strip = layout.getTitleRectForBounds(cell);
        const Rect thumb = layout.getThumbRectForBounds(cell, MenuPageLayout::kThumbSize);
        for (double v : {cell.x, cell.y, cell.width, cell.height, strip.height, thumb.x, thumb.y, thumb.width,
                         thumb.height})
            EXPECT_TRUE(std::isfinite(v)) << i;
    }
    const Point insert = layout.getInsertPoint();
    EXPECT_TRUE(std::isfinite(insert.x) && std::isfinite(insert.y));
    EXPECT_TRUE(std::isfinite(layout.getThumbRectForBounds({0, 0, 100, 100}, {0, 0}).width));
}

TEST(MenuTemplateMulti, DropStateAnswersWhetherItChanged) {
    MenuTemplateMulti menu(MenuTemplate::kDefaultTemplateFile);
    menu.setRatio(3);
    menu.setMovieCount(4);
    EXPECT_EQ(menu.getInsertPoint(), (Point{0, 0}));
    EXPECT_TRUE(menu.setDropRow(0, 1));
    EXPECT_FALSE(menu.setDropRow(0, 1));
    EXPECT_TRUE(menu.setDropRow(1, 1));
    EXPECT_NE(menu.getInsertPoint(), (Point{0, 0}));
    menu.clearDrop();
    EXPECT_EQ(menu.getInsertPoint(), (Point{0, 0}));
    EXPECT_TRUE(menu.setDropRow(1, 1));
}

// Every bundled theme, both variants, 1 to 16 movies, mapped to the DVD frame as the motion menu
// maps its thumbnails (moveRect from the page, then even sizes).
TEST(BundledThemes, PagesOfOneToSixteenMoviesFitTheDvdFrame) {
    ensureGuiApplication();
    MenuTemplateMulti menu(MenuTemplate::kDefaultTemplateFile);
    menu.setShowMovieTitles(true);
    for (const QVariant& entry : menu.getAllThemes()) {
        const QString id = entry.toMap().value("identifier").toString();
        ASSERT_TRUE(menu.themeSelected(id));
        for (int ratio : {0, 3}) {
            menu.setRatio(ratio);
            const Size base = menu.getBaseSize();
            const Rect page = rectFromSize(base);
            const Rect usable = menu.getRect(MenuTemplate::kUsable);
            const Rect text = menu.getTextRect();
            EXPECT_TRUE(rectContainsRect(page, usable));
            EXPECT_TRUE(rectContainsRect(page, text));
            for (int n = 1; n <= 16; ++n) {
                SCOPED_TRACE(id.toStdString() + " ratio " + std::to_string(ratio) + " n " +
                             std::to_string(n));
                menu.setMovieCount(n);
                std::vector<Rect> cells;
                for (int i = 0; i < n; ++i) {
                    const Rect cell = menu.getMovieRect(i);
                    EXPECT_TRUE(rectContainsRect(usable, cell)) << i;
                    EXPECT_FALSE(rectsIntersect(cell, text)) << i;
                    for (const Rect& other : cells)
                        EXPECT_FALSE(rectsIntersect(cell, other)) << i;
                    cells.push_back(cell);
                    int up, down, left, right;
                    menu.getJoinButtonsFor(i + 1, up, down, left, right);
                    for (int b : {up, down, left, right})
                        EXPECT_TRUE(b >= 1 && b <= n) << i;
                }
                for (double frameHeight : {480.0, 576.0}) {
                    const Rect frame{0, 0, 720, frameHeight};
                    Size thumbSize;
                    for (int i = 0; i < n; ++i) {
                        const Rect cell = menu.getMovieRect(i);
                        const Rect thumb = menu.getMovieThumbRect(i);
                        EXPECT_TRUE(rectContainsRect(cell, thumb)) << i;
                        const Rect mappedCell = roundRect(moveRect(cell, page, frame), 2);
                        const Rect mapped = roundRect(moveRect(thumb, page, frame), 2);
                        EXPECT_TRUE(rectContainsRect(mappedCell, mapped)) << i;
                        EXPECT_TRUE(rectContainsRect(insetRect(frame, 25, 25), mapped)) << i;
                        EXPECT_GT(mapped.width, 0);
                        if (i == 0) thumbSize = mapped.size();
                        EXPECT_EQ(mapped.size(), thumbSize) << i; // one thumbnail size per page
                    }
                }
            }
        }
    }
}

} // namespace
