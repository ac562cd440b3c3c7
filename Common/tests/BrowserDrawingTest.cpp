#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTreeView>

#include "AppResources.h"
#include "BrowserTheme.h"
#include "FilterButtonCell.h"
#include "FilterView.h"
#include "ImageAndTextCell.h"
#include "LogCapture.h"
#include "MediaBox.h"
#include "MediaBrowserMainView.h"
#include "MediaItemsView.h"
#include "TestApplication.h"

namespace {

using Draw = FilterButtonCell::Draw;
using Piece = FilterButtonCell::Piece;

QImage solid(int w, int h, const QColor& colour) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(FilterButtonCell, DrawListTilesTheMiddleThenCapsThenGlyph) {
    const FilterButtonCell::Sizes sizes{QSize(6, 22), QSize(30, 22), QSize(6, 22), QSize(16, 16)};
    struct Case {
        QRectF frame;
        std::vector<Draw> draws;
    };
    const Case cases[] = {
        {QRectF(0, 0, 100, 22),
         {{Piece::Middle, QRect(0, 0, 30, 22), QRect(0, 0, 30, 22)},
          {Piece::Middle, QRect(30, 0, 30, 22), QRect(0, 0, 30, 22)},
          {Piece::Middle, QRect(60, 0, 30, 22), QRect(0, 0, 30, 22)},
          {Piece::Middle, QRect(90, 0, 10, 22), QRect(0, 0, 10, 22)},
          {Piece::Left, QRect(0, 0, 6, 22), QRect(0, 0, 6, 22)},
          {Piece::Right, QRect(94, 0, 6, 22), QRect(0, 0, 6, 22)},
          {Piece::Glyph, QRect(42, 2, 16, 16), QRect(0, 0, 16, 16)}}},
        {QRectF(0, 0, 60, 22), // a whole number of tiles leaves no part
         {{Piece::Middle, QRect(0, 0, 30, 22), QRect(0, 0, 30, 22)},
          {Piece::Middle, QRect(30, 0, 30, 22), QRect(0, 0, 30, 22)},
          {Piece::Left, QRect(0, 0, 6, 22), QRect(0, 0, 6, 22)},
          {Piece::Right, QRect(54, 0, 6, 22), QRect(0, 0, 6, 22)},
          {Piece::Glyph, QRect(22, 2, 16, 16), QRect(0, 0, 16, 16)}}},
        {QRectF(0, 0, 0.5, 22), // below a point wide: no middle at all
         {{Piece::Left, QRect(0, 0, 6, 22), QRect(0, 0, 6, 22)},
          {Piece::Right, QRect(-5, 0, 6, 22), QRect(0, 0, 6, 22)},
          {Piece::Glyph, QRect(-8, 2, 16, 16), QRect(0, 0, 16, 16)}}},
        {QRectF(10, 4, 35.7, 25), // the frame's x moves everything across, its y only the images
         {{Piece::Middle, QRect(10, 4, 30, 22), QRect(0, 0, 30, 22)},
          {Piece::Middle, QRect(40, 4, 5, 22), QRect(0, 0, 5, 22)},
          {Piece::Left, QRect(10, 4, 6, 22), QRect(0, 0, 6, 22)},
          {Piece::Right, QRect(39, 4, 6, 22), QRect(0, 0, 6, 22)},
          {Piece::Glyph, QRect(19, 3, 16, 16), QRect(0, 0, 16, 16)}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterButtonCell::drawList(c.frame, sizes), c.draws) << c.frame.width();

    const auto noImages = FilterButtonCell::drawList(QRectF(0, 0, 100, 22), FilterButtonCell::Sizes{});
    EXPECT_TRUE(noImages.empty()) << "missing images draw nothing";
}

TEST(FilterButtonCell, FlippedCountsTheTopFromTheViewHeight) {
    EXPECT_EQ(FilterButtonCell::flipped(QRect(42, 2, 16, 16), 22), QRect(42, 4, 16, 16));
    EXPECT_EQ(FilterButtonCell::flipped(QRect(0, 0, 6, 22), 22), QRect(0, 0, 6, 22));
    EXPECT_EQ(FilterButtonCell::flipped(QRect(0, 0, 6, 10), 22), QRect(0, 12, 6, 10))
        << "y-up images sit at the bottom";
}

TEST(FilterButtonCell, OffShowsTheAlternateGlyphOnTheMainOne) {
    test::application();
    FilterButtonCell button;
    button.setImage(solid(16, 16, Qt::red));
    button.setAlternateImage(solid(16, 16, Qt::green));
    button.resize(100, 22);
    const QPoint glyphCentre(50, 22 - 2 - 8); // y-up 2 from the bottom, 16 high
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(button.grab().toImage().pixelColor(glyphCentre), QColor(Qt::green));
    button.setChecked(true);
    EXPECT_EQ(button.grab().toImage().pixelColor(glyphCentre), QColor(Qt::red));
    EXPECT_TRUE(button.isCheckable());
}

TEST(FilterView, FirstOnTheLeftHalfTheOthersOnTheRight) {
    EXPECT_EQ(FilterView::frames(101, 20, 3),
              (std::vector<QRect>{QRect(0, 0, 50, 20), QRect(50, 0, 51, 20), QRect(50, 0, 51, 20)}));
    EXPECT_EQ(FilterView::frames(100, 20, 1), std::vector<QRect>{QRect(0, 0, 50, 20)});
    EXPECT_TRUE(FilterView::frames(100, 20, 0).empty());

    test::application();
    FilterView view;
    view.resize(101, 20);
    auto* video = new FilterButtonCell(&view);
    auto* audio = new FilterButtonCell(&view);
    auto* image = new FilterButtonCell(&view);
    view.show(); // the buttons are polished and placed
    EXPECT_EQ(video->geometry(), QRect(0, 0, 50, 20));
    EXPECT_EQ(audio->geometry(), QRect(50, 0, 51, 20));
    EXPECT_EQ(image->geometry(), QRect(50, 0, 51, 20));
    view.resize(60, 30);
    EXPECT_EQ(audio->geometry(), QRect(30, 0, 30, 30)) << "laid out again on resize";
}

TEST(BrowserDrawing, BackgroundGradientItemsBorderAndBox) {
    test::application();
    MediaBrowserMainView background;
    background.resize(40, 200);
    const QImage drawn = background.grab().toImage();
    const QColor top = BrowserTheme::colour(BrowserTheme::kGradientTop);
    const QColor bottom = BrowserTheme::colour(BrowserTheme::kGradientBottom);
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    EXPECT_TRUE(near(drawn.pixelColor(20, 0), top)) << drawn.pixelColor(20, 0).name().toStdString();
    EXPECT_TRUE(near(drawn.pixelColor(20, 199), bottom)) << drawn.pixelColor(20, 199).name().toStdString();
    EXPECT_NE(top, bottom);

    MediaItemsView items;
    items.resize(50, 30);
    items.setAutoFillBackground(true);
    items.setPalette(QPalette(Qt::white));
    const QImage bordered = items.grab().toImage();
    const QColor border = BrowserTheme::colour(BrowserTheme::kBorder);
    for (QPoint edge : {QPoint(0, 15), QPoint(49, 15), QPoint(25, 0), QPoint(25, 29)})
        EXPECT_EQ(bordered.pixelColor(edge), border) << edge.x() << "," << edge.y();
    EXPECT_EQ(bordered.pixelColor(25, 15), QColor(Qt::white));
    EXPECT_EQ(bordered.pixelColor(1, 15), QColor(Qt::white)) << "a width of 2 centred on the bounds";

    MediaBox box;
    box.resize(100, 60);
    box.setFillColor(Qt::yellow);
    box.setBorderColor(Qt::blue);
    const QImage boxed = box.grab().toImage();
    EXPECT_EQ(boxed.pixelColor(50, 30), QColor(Qt::yellow));
    EXPECT_EQ(boxed.pixelColor(0, 30), QColor(Qt::blue)) << "a one-pixel line on the edge";
    EXPECT_EQ(boxed.pixelColor(1, 30), QColor(Qt::yellow));
    EXPECT_NE(boxed.pixelColor(1, 1), QColor(Qt::yellow)) << "curved corners";
    EXPECT_NE(boxed.pixelColor(1, 1), QColor(Qt::blue));
}

TEST(ImageAndTextCell, Geometry) {
    struct Case {
        QRect frame;
        QSize image;
        QRect imageRect, titleRect, drawnImage, drawnText, editor, hit;
    };
    const Case cases[] = {
        {QRect(0, 0, 200, 20), QSize(16, 16), QRect(5, 2, 16, 16), QRect(21, 0, 179, 20), QRect(5, 2, 16, 16),
         QRect(26, 0, 174, 20), QRect(26, 0, 474, 20), QRect(10, 0, 16, 16)},
        {QRect(10, 40, 200, 21), QSize(16, 16), QRect(15, 43, 16, 16), QRect(31, 40, 179, 21),
         QRect(15, 43, 16, 16), QRect(36, 40, 174, 21), QRect(36, 40, 474, 21), QRect(20, 40, 16, 16)},
        {QRect(0, 0, 100, 17), QSize(12, 10), QRect(5, 4, 12, 10), QRect(17, 0, 83, 17), QRect(5, 4, 12, 10),
         QRect(22, 0, 78, 17), QRect(22, 0, 478, 17), QRect(10, 0, 12, 10)},
        {QRect(0, 0, 200, 20), QSize(), QRect(), QRect(0, 0, 200, 20), QRect(), QRect(0, 0, 200, 20),
         QRect(10, 0, 490, 20), QRect()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageAndTextCell::imageRectForBounds(c.frame, c.image), c.imageRect) << c.frame.y();
        EXPECT_EQ(ImageAndTextCell::titleRectForBounds(c.frame, c.image), c.titleRect) << c.frame.y();
        EXPECT_EQ(ImageAndTextCell::drawnImageRect(c.frame, c.image), c.drawnImage) << c.frame.y();
        EXPECT_EQ(ImageAndTextCell::drawnTextRect(c.frame, c.image), c.drawnText) << c.frame.y();
        EXPECT_EQ(ImageAndTextCell::editorRect(c.frame, c.image), c.editor) << c.frame.y();
        EXPECT_EQ(ImageAndTextCell::imageHitRect(c.frame, c.image), c.hit) << c.frame.y();
    }
    EXPECT_EQ(ImageAndTextCell::cellSize(QSize(80, 18), QSize()), QSize(85, 18));
    EXPECT_EQ(ImageAndTextCell::cellSize(QSize(80, 18), QSize(16, 16)), QSize(106, 18));
    EXPECT_TRUE(ImageAndTextCell::hitsContent(QRect(0, 0, 200, 20), QSize(16, 16), QPoint(12, 5)));
    EXPECT_FALSE(ImageAndTextCell::hitsContent(QRect(0, 0, 200, 20), QSize(16, 16), QPoint(6, 5)));
    EXPECT_FALSE(ImageAndTextCell::hitsContent(QRect(0, 0, 200, 20), QSize(), QPoint(12, 5)));
}

TEST(ImageAndTextCell, DrawsTheIconLeftOfTheTextInAnOutline) {
    test::application();
    QStandardItemModel model;
    auto* withIcon = new QStandardItem("Movies");
    withIcon->setData(solid(16, 16, Qt::magenta), Qt::DecorationRole);
    model.appendRow(withIcon);
    model.appendRow(new QStandardItem("Plain"));
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    auto* cell = new ImageAndTextCell(&view);
    view.setItemDelegate(cell);
    view.resize(300, 100);
    view.show();

    const QRect row = view.visualRect(model.index(0, 0));
    const QRect icon = ImageAndTextCell::drawnImageRect(row, QSize(16, 16));
    const QImage drawn = view.viewport()->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(icon.center()), QColor(Qt::magenta));

    QStyleOptionViewItem option;
    option.initFrom(&view);
    const QSize plain = cell->sizeHint(option, model.index(1, 0));
    const QSize iconed = cell->sizeHint(option, model.index(0, 0));
    EXPECT_GT(iconed.width(), plain.width());
    EXPECT_EQ(ImageAndTextCell::imageOf(model.index(1, 0)), QImage());

    test::LogCapture log;
    option.rect = row;
    QWidget* editor = cell->createEditor(view.viewport(), option, model.index(0, 0));
    ASSERT_TRUE(editor);
    cell->updateEditorGeometry(editor, option, model.index(0, 0));
    EXPECT_EQ(editor->geometry(), ImageAndTextCell::editorRect(row, QSize(16, 16)));
    EXPECT_TRUE(log.contains("editWithFrame - Movies"));
    delete editor;
}

} // namespace

namespace {

TEST(BrowserTheme, ColoursComeFromTheThemeWithFallbacks) {
    test::application();
    EXPECT_EQ(BrowserTheme::colour(BrowserTheme::kBorder), AppResources::current().getColour("browser.border"));
    EXPECT_TRUE(AppResources::current().getColour("browser.border").isValid()) << "theme.txt names it";
    EXPECT_TRUE(BrowserTheme::colour("browser.no.such.colour").isValid());
}

} // namespace
