#include "MenuTemplateMulti.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include "GeometryPrint.h"
#include "GuiTestApp.h"
#include "MenuThemeGallery.h"
#include "TemplateFiles.h"

namespace {

class MenuDrawing : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }

    // A menu whose 16:9 variant is a 1280 x 720 page with these values on top.
    std::unique_ptr<MenuTemplateMulti> makeMenu(const QVariantMap& values) {
        QVariantMap variant{{"base-size", "SIZE(1280,720)"},
                            {"usable", "RECT(60,40,1160,530)"},
                            {"movietext", QVariantMap{{"height", 40}}}};
        for (auto it = values.begin(); it != values.end(); ++it)
            variant[it.key()] = it.value();
        auto menu = std::make_unique<MenuTemplateMulti>(writeTemplateFile(
            dir, {{"standard", makeTemplate("Standard", variant)}}, QString("t%1.plist").arg(++files)));
        menu->setRatio(3);
        menu->setShowMovieTitles(true);
        return menu;
    }

    static QImage canvas(int w, int h, QColor fill = Qt::transparent) {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(fill);
        return image;
    }

    QTemporaryDir dir;
    int files = 0;
};

// The pixels of a y-up row or column of an image, from the top-left-origin pixel store.
QRgb pixelUp(const QImage& image, int x, int y) {
    return image.pixel(x, image.height() - 1 - y);
}

// Bounding box, in Qt's top-left coordinates, of the pixels that differ from `background`.
QRect inkBox(const QImage& image, QRgb background) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QSet<QRgb> pixelValues(const QImage& image) {
    QSet<QRgb> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.insert(image.pixel(x, y));
    return values;
}

TEST_F(MenuDrawing, HighlightImageBandsAndPalette) {
    auto menu = makeMenu({{"frame", QVariantMap{{"padding", 10},
                                                {"border-colour", "COLOUR(10,20,30)"},
                                                {"fill-colour", "COLOUR(40,50,60)"},
                                                {"select-colour", "COLOUR(70,80,90)"}}}});
    menu->setMovieCount(1);
    std::map<unsigned, QColor> palette;
    std::array<double, 16> alphas;
    alphas.fill(0.5);
    const QImage image = menu->makeHighlightsImage(
        {720, 480}, [&](unsigned i, const QColor& c) { palette[i] = c; }, alphas);
    ASSERT_EQ(image.size(), QSize(720, 480));
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);

    const Rect t = moveRect(menu->getMovieThumbRect(0), {0, 0, 1280, 720}, {0, 0, 720, 480});
    const int x0 = int(t.x), x1 = int(t.x + t.width), y0 = int(t.y), y1 = int(t.y + t.height);
    // 720 / 1280 x 10 = 5.625 and 480 / 720 x 10 = 6.67, truncated, plus one.
    const int px = 6, py = 7;
    const QRgb none = MenuTemplateMulti::highlightTransparent(), green = MenuTemplateMulti::highlightGreen(),
               red = MenuTemplateMulti::highlightRed(), black = MenuTemplateMulti::highlightBlack();

    auto expectedAt = [&](int offset, int low, int high, int pad) {
        // offset along one axis; low..high-1 is the thumbnail's span, pad the band's reach.
        if (offset < low - pad || offset >= high + pad) return none;
        if (offset == low - pad || offset == high + pad - 1) return green;
        if (offset < low || offset >= high) return red;
        if (offset == low || offset == high - 1) return green;
        return black;
    };
    const int midY = (y0 + y1) / 2, midX = (x0 + x1) / 2;
    for (int x = x0 - px - 3; x < x1 + px + 3; ++x)
        EXPECT_EQ(pixelUp(image, x, midY), expectedAt(x, x0, x1, px)) << "x " << x;
    for (int y = y0 - py - 3; y < y1 + py + 3; ++y)
        EXPECT_EQ(pixelUp(image, midX, y), expectedAt(y, y0, y1, py)) << "y " << y;
    // So the red band is 5 pixels wide at the sides and 6 at top and bottom.
    int redLeft = 0, redBelow = 0;
    for (int x = 0; x < x0; ++x)
        redLeft += pixelUp(image, x, midY) == red;
    for (int y = 0; y < y0; ++y)
        redBelow += pixelUp(image, midX, y) == red;
    EXPECT_EQ(redLeft, 5);
    EXPECT_EQ(redBelow, 6);
    EXPECT_EQ(pixelValues(image), (QSet<QRgb>{none, green, red, black}));

    EXPECT_EQ(palette.size(), 7u);
    for (unsigned i : {3u, 4u, 5u})
        EXPECT_EQ(palette[i], QColor(10, 20, 30));
    EXPECT_EQ(palette[9], QColor(40, 50, 60));
    for (unsigned i : {10u, 11u})
        EXPECT_EQ(palette[i], QColor(70, 80, 90));
    EXPECT_EQ(palette[0], QColor(Qt::black));
    for (unsigned i = 0; i < 16; ++i) {
        const double expected = i == 0                                                         ? 0.0
                                : (i == 3 || i == 4 || i == 5 || i == 9 || i == 10 || i == 11) ? 1.0
                                                                                               : 0.5;
        EXPECT_EQ(alphas[i], expected) << i;
    }
}

TEST_F(MenuDrawing, HighlightOfEveryBundledPageIsBlackAtEachButtonCentre) {
    MenuTemplateMulti menu(MenuTemplate::kDefaultTemplateFile);
    menu.setRatio(3);
    menu.setShowMovieTitles(true);
    const QSet<QRgb> allowed{MenuTemplateMulti::highlightTransparent(), MenuTemplateMulti::highlightGreen(),
                             MenuTemplateMulti::highlightRed(), MenuTemplateMulti::highlightBlack()};
    for (const QVariant& entry : menu.getAllThemes()) {
        ASSERT_TRUE(menu.themeSelected(entry.toMap().value("identifier").toString()));
        const Rect page = rectFromSize(menu.getBaseSize());
        for (double height : {480.0, 576.0})
            for (int n : {1, 2, 5, 9, 16}) {
                SCOPED_TRACE(entry.toMap().value("identifier").toString().toStdString() + " " +
                             std::to_string(n));
                menu.setMovieCount(n);
                std::array<double, 16> alphas{};
                const QImage image = menu.makeHighlightsImage({720, height}, nullptr, alphas);
                EXPECT_TRUE(allowed.contains(pixelValues(image)));
                for (int i = 0; i < n; ++i) {
                    // Buttons cross in top-left coordinates: flip as the production does.
                    const Rect button =
                        flipRect(moveRect(menu.getMovieThumbRect(i), page, {0, 0, 720, height}), height);
                    EXPECT_EQ(image.pixel(int(button.midX()), int(button.midY())),
                              MenuTemplateMulti::highlightBlack())
                        << i;
                }
                EXPECT_EQ(image.pixel(0, 0), MenuTemplateMulti::highlightTransparent());
            }
    }
}

TEST_F(MenuDrawing, BackgroundsByType) {
    const QRgb magenta = qRgb(255, 0, 255);
    {
        // No image of that name: nothing is drawn and what was there stays.
        auto menu = makeMenu({{"background-type", "image"}, {"background-image", "no-such-image"}});
        QImage page = canvas(1280, 720, magenta);
        QPainter painter(&page);
        menu->drawBackground(painter, 720, {0, 0, 1280, 720});
        painter.end();
        EXPECT_EQ(pixelValues(page), QSet<QRgb>{magenta});
    }
    {
        auto menu = makeMenu({{"background-type", "image"}, {"background-image", "standard-background"}});
        QImage page = canvas(1280, 720, magenta);
        QPainter painter(&page);
        menu->drawBackground(painter, 720, {0, 0, 1280, 720});
        painter.end();
        EXPECT_FALSE(pixelValues(page).contains(magenta));
    }
    {
        auto menu = makeMenu({{"background-type", "plain"}, {"background-colour", "COLOUR(12,34,56)"}});
        QImage page = canvas(1280, 720, magenta);
        QPainter painter(&page);
        menu->drawBackground(painter, 720, {100, 100, 200, 100}); // only r is filled
        painter.end();
        EXPECT_EQ(pixelUp(page, 150, 150), qRgb(12, 34, 56));
        EXPECT_EQ(pixelUp(page, 99, 150), magenta);
        EXPECT_EQ(pixelUp(page, 150, 200), magenta);
        EXPECT_EQ(pixelUp(page, 150, 199), qRgb(12, 34, 56));
    }
    {
        auto menu = makeMenu({{"background-type", "radial"},
                              {"background-colour", "COLOUR(250,250,250)"},
                              {"background-colour2", "COLOUR(0,0,100)"}});
        QImage page = canvas(1280, 720, magenta);
        QPainter painter(&page);
        menu->drawBackground(painter, 720, {0, 0, 1280, 720});
        painter.end();
        auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
                   std::abs(qBlue(a) - qBlue(b)) <= 8;
        };
        EXPECT_TRUE(near(page.pixel(640, 360), qRgb(250, 250, 250)));
        EXPECT_TRUE(near(page.pixel(0, 0), qRgb(0, 0, 100)));
        EXPECT_TRUE(near(page.pixel(1279, 719), qRgb(0, 0, 100)));
        EXPECT_FALSE(pixelValues(page).contains(magenta));
    }
}

TEST_F(MenuDrawing, TitleInkIsCentredOnTheTextRectAtItsPixelSize) {
    auto menu = makeMenu({{"background-type", "plain"},
                          {"background-colour", "COLOUR(0,0,0)"},
                          {"text", QVariantMap{{"rect", "RECT(140,590,1000,100)"},
                                               {"font", "FONT(52,DejaVu Sans)"},
                                               {"colour", "COLOUR(255,255,255)"}}}});
    const QString title = MenuThemeGallery::kSampleTitle;
    QImage page = canvas(1280, 720);
    QPainter painter(&page);
    menu->drawBackground(painter, 720, {0, 0, 1280, 720}, title);
    painter.end();
    const QRect ink = inkBox(page, qRgb(0, 0, 0));
    ASSERT_FALSE(ink.isNull());

    // Where the font's own metrics put the ink for a line box centred on the rectangle's centre
    // (640, 640 y-up, which is 80 from the top).
    const QFontMetricsF metrics(*menu->getTitleFont(), &page);
    const double width = metrics.horizontalAdvance(title), height = metrics.height();
    const double left = roundFloat(640 - width / 2, 1);
    const double baseline = 720 - roundFloat(640 - height / 2, 1) - height + metrics.ascent();
    const QRectF tight = metrics.tightBoundingRect(title).translated(left, baseline);
    EXPECT_NEAR(ink.left(), tight.left(), 1.5);
    EXPECT_NEAR(ink.right() + 1, tight.right(), 1.5);
    EXPECT_NEAR(ink.top(), tight.top(), 1.5);
    EXPECT_NEAR(ink.bottom() + 1, tight.bottom(), 1.5);
    // Centred across within a pixel or so of side bearings, and as tall as 52 pixels imply
    // (capitals to descenders of DejaVu Sans: about 0.96 of the size).
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 640, 2.0);
    EXPECT_NEAR(ink.height(), 0.96 * 52, 3);
    // The line box's middle is on the rectangle's: y 80 from the top.
    EXPECT_NEAR(720 - roundFloat(640 - height / 2, 1) - height / 2, 80, 1);

    // No font: default attributes (black text), still drawn.
    auto plain = makeMenu({{"background-type", "plain"},
                           {"background-colour", "COLOUR(255,255,255)"},
                           {"text", QVariantMap{{"rect", "RECT(140,590,1000,100)"},
                                                {"font", "FONT(52,No Such Family)"},
                                                {"colour", "COLOUR(255,0,0)"}}}});
    QImage fallback = canvas(1280, 720);
    QPainter fallbackPainter(&fallback);
    plain->drawBackground(fallbackPainter, 720, {0, 0, 1280, 720}, title);
    fallbackPainter.end();
    const QRect fallbackInk = inkBox(fallback, qRgb(255, 255, 255));
    ASSERT_FALSE(fallbackInk.isNull());
    EXPECT_NEAR(fallbackInk.center().y(), 80, 10);
    for (QRgb value : pixelValues(fallback))
        EXPECT_EQ(qRed(value), qGreen(value)) << "not drawn in red";
}

TEST_F(MenuDrawing, DecorationsScaleWithTheRectangleAndTheTitleDoesNot) {
    auto menu = makeMenu(
        {{"background-type", "plain"},
         {"background-colour", "COLOUR(0,0,0)"},
         {"icons",
          QVariantList{QVariantMap{{"position", "RECT(100,100,80,80)"}, {"image", "standard-disc"}},
                       QVariantMap{{"position", "RECT(300,100,80,80)"}, {"image", "missing-decoration"}}}},
         {"text", QVariantMap{{"rect", "RECT(0,600,400,100)"},
                              {"font", "FONT(40,DejaVu Sans)"},
                              {"colour", "COLOUR(255,255,255)"}}}});
    // At twice the base size, into (0, 0, 2560, 1440): the decoration lands at (200, 200, 160,
    // 160) y-up, while the title stays at its page position, near the bottom of this canvas.
    QImage page = canvas(2560, 1440);
    QPainter painter(&page);
    menu->drawBackground(painter, 1440, {0, 0, 2560, 1440}, "Title");
    painter.end();

    const QImage decoration = page.copy(0, 1440 - 200 - 160 - 10, 400, 180);
    const QRect disc = inkBox(decoration, qRgb(0, 0, 0)).translated(0, 1440 - 370);
    const QRect expected(200, 1440 - 360, 160, 160);
    EXPECT_TRUE(expected.contains(disc)) << disc.x() << "," << disc.y() << " " << disc.width();
    EXPECT_GT(disc.width(), 0.8 * 160);

    const QRect titleInk =
        inkBox(page.copy(0, 1440 - 720, 500, 200), qRgb(0, 0, 0)).translated(0, 1440 - 720);
    ASSERT_FALSE(titleInk.isNull());
    EXPECT_NEAR(titleInk.center().x(), 200, 3); // centre of the text rect, unscaled
    EXPECT_NEAR(titleInk.center().y(), 1440 - 650, 8);
}

TEST_F(MenuDrawing, MovieTitleIsCentredInItsStripWhateverTheHighlight) {
    auto menu = makeMenu(
        {{"movietext",
          QVariantMap{{"height", 40}, {"font", "FONT(24,DejaVu Sans)"}, {"colour", "COLOUR(255,255,255)"}}}});
    QImage pages[2];
    for (bool highlight : {false, true}) {
        QImage& page = pages[highlight];
        page = canvas(600, 200, Qt::black);
        QPainter painter(&page);
        menu->drawThumbTitle(painter, 200, "Movie 1", {100, 50, 400, 40}, highlight);
    }
    EXPECT_EQ(pages[0], pages[1]);
    const QRect ink = inkBox(pages[0], qRgb(0, 0, 0));
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 300, 2);
    EXPECT_TRUE(QRect(100, 200 - 90, 400, 40).contains(ink));
}

// Colour of the frame pixel d units left of the thumbnail's left edge, in its middle row.
QRgb leftOf(const QImage& image, const Rect& thumb, int d) {
    return pixelUp(image, int(thumb.x) - d, int(thumb.midY()));
}

TEST_F(MenuDrawing, ThumbnailFrames) {
    const Rect thumb{100, 100, 200, 150};
    const QRgb none = qRgba(0, 0, 0, 0);
    const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), red = qRgb(255, 0, 0),
               white = qRgb(255, 255, 255);
    {
        // Padded with padding 25: the margin is 20, so the outer 5 units of the bands and the
        // outer outline are cut off; the inner outline runs one unit outside the thumbnail.
        auto menu = makeMenu({{"frame", QVariantMap{{"type", "padded"},
                                                    {"padding", 25},
                                                    {"fill-colour", "COLOUR(0,0,255)"},
                                                    {"select-colour", "COLOUR(0,255,0)"},
                                                    {"border-colour", "COLOUR(255,0,0)"}}}});
        for (bool highlight : {false, true}) {
            QImage image = canvas(400, 400);
            QPainter painter(&image);
            menu->drawThumbFrame(painter, 400, thumb, highlight);
            painter.end();
            EXPECT_EQ(leftOf(image, thumb, 1), red);
            for (int d = 2; d <= 20; ++d)
                EXPECT_EQ(leftOf(image, thumb, d), highlight ? green : blue) << d;
            for (int d = 21; d <= 30; ++d)
                EXPECT_EQ(leftOf(image, thumb, d), none) << d;
            EXPECT_EQ(pixelUp(image, 200, 175), none); // the thumbnail stays clear
            EXPECT_EQ(pixelUp(image, 200, 100 - 21), none);
            EXPECT_EQ(pixelUp(image, 200, 100 - 20), highlight ? green : blue);
        }
    }
    {
        // Double 3 and 4: a 4-unit outer band outside a 3-unit inner band.
        auto menu = makeMenu({{"frame", QVariantMap{{"type", "double"},
                                                    {"width-1", 3},
                                                    {"width-2", 4},
                                                    {"colour-1", "COLOUR(255,0,0)"},
                                                    {"colour-2", "COLOUR(0,0,255)"}}}});
        QImage image = canvas(400, 400);
        QPainter painter(&image);
        menu->drawThumbFrame(painter, 400, thumb, true);
        painter.end();
        for (int d = 1; d <= 3; ++d)
            EXPECT_EQ(leftOf(image, thumb, d), red) << d;
        for (int d = 4; d <= 7; ++d)
            EXPECT_EQ(leftOf(image, thumb, d), blue) << d;
        EXPECT_EQ(leftOf(image, thumb, 8), none);
        EXPECT_EQ(pixelUp(image, 200, 175), none);
        EXPECT_EQ(pixelUp(image, 200, 250 + 6), blue); // above the thumbnail too
    }
    {
        // Any other style: the thumbnail grown by the padding, filled with rounded corners.
        auto menu = makeMenu(
            {{"frame", QVariantMap{{"type", "rounded"}, {"padding", 8}, {"colour", "COLOUR(255,255,255)"}}}});
        QImage image = canvas(400, 400);
        QPainter painter(&image);
        menu->drawThumbFrame(painter, 400, thumb, false);
        painter.end();
        EXPECT_EQ(pixelUp(image, 200, 175), white); // covers the thumbnail
        EXPECT_EQ(leftOf(image, thumb, 7), white);
        EXPECT_EQ(leftOf(image, thumb, 9), none);
        EXPECT_EQ(pixelUp(image, 100 - 8, 100 - 8), none); // a rounded corner
        EXPECT_EQ(pixelUp(image, 100, 100), white);
    }
}

TEST_F(MenuDrawing, FramesWithoutRoomAreLoggedAndSkipped) {
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    auto menu = makeMenu({{"frame", QVariantMap{{"type", "rounded"}, {"padding", 8}}}});
    QImage image = canvas(100, 100);
    QPainter painter(&image);
    menu->drawThumbFrame(painter, 100, {50, 50, -40, 10}, false);    // outer width 0
    menu->drawThumbFrame(painter, 100, {50, 50, 10, -45}, false);    // outer height negative
    menu->drawThumbFrame(painter, 100, {50, 50, 1e12, 10}, false);   // absurdly large
    menu->drawThumbFrame(painter, 100, {80, 80, 50.5, 50.5}, false); // partly outside: drawn, clipped
    painter.end();
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages, (QStringList{MenuTemplateMulti::kBadSizeLog, MenuTemplateMulti::kBadSizeLog,
                                     MenuTemplateMulti::kBadSizeLog}));
    EXPECT_EQ(image.pixel(99, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 99), qRgba(0, 0, 0, 0));
}

// Renders every bundled theme as a person would look at it, checks the files decode, and keeps a
// copy in the build tree (data/menu-themes) for looking at.
TEST_F(MenuDrawing, GalleryOfTheBundledThemesDecodes) {
    QTemporaryDir out;
    const QStringList files = MenuThemeGallery::render(out.path(), MenuTemplate::kDefaultTemplateFile);
    MenuTemplate menu(MenuTemplate::kDefaultTemplateFile);
    EXPECT_EQ(files.size(), menu.getAllThemes().size() * 4 * 3);
    const QString keep = QString(MARL_TEST_DATA_DIR) + "/menu-themes";
    QDir().mkpath(keep);
    for (const QString& file : files) {
        const QImage image(file);
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        EXPECT_EQ(image.size(), file.endsWith("highlight.png") ? QSize(720, 480) : QSize(1280, 720));
        const QString copy = keep + "/" + QFileInfo(file).fileName();
        QFile::remove(copy);
        QFile::copy(file, copy);
    }
    EXPECT_THROW(MenuThemeGallery::render(out.path(), out.filePath("missing.plist")), MenuTemplateError);
}

} // namespace
