#include "PreviewView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>

#include "AppResources.h"
#include "GeometryPrint.h"
#include "PreviewHarness.h"
#include "TemplateFiles.h"

namespace {

using preview::kMenuRect;

// A colour no bundled theme uses, for the movie's frames.
const QRgb kMovieColour = qRgb(255, 0, 255);

QImage filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool near(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string hex(QRgb c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%08x", c);
    return text;
}

// A y-up rectangle of the view in Qt's pixel rectangle.
QRect pixels(const Rect& r) {
    const Rect f = flipRect(r, preview::kViewSize.height);
    return QRect(int(f.x), int(f.y), int(f.width), int(f.height));
}

class PreviewPicture : public test::PreviewHarness {
protected:
    QImage grab(const QString& name) {
        const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Kept under the build tree for a person to look at.
        const QString folder = QStringLiteral(MARL_TEST_DATA_DIR) + "/preview";
        QDir().mkpath(folder);
        image.save(folder + "/" + name + ".png");
        return image;
    }
};

TEST_F(PreviewPicture, TheMenuMovieShowsThroughTheHolesOnly) {
    startInMenu(3);
    layer->deliverFrame(filled(860, 484, kMovieColour));
    const QImage shot = grab("menu-standard");
    ASSERT_EQ(shot.size(), QSize(968, 608));

    std::vector<QRect> holes;
    for (int i = 0; i < 3; ++i) {
        const QRect hole = pixels(thumbInView(i));
        holes.push_back(hole.adjusted(-2, -2, 2, 2));
        EXPECT_EQ(shot.pixel(hole.center()), kMovieColour) << i;
        EXPECT_EQ(shot.pixel(hole.left() + 4, hole.top() + 4), kMovieColour) << i;
    }
    int outside = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != kMovieColour) continue;
            bool inHole = false;
            for (const QRect& hole : holes)
                inHole = inHole || hole.contains(x, y);
            if (!inHole) ++outside;
        }
    EXPECT_EQ(outside, 0);
}

TEST_F(PreviewPicture, APaddedThemeHighlightsTheSelectedTitlesBand) {
    startInMenu(3, "aurora");
    MenuTemplateMulti& menu = *source->menu;
    ASSERT_EQ(menu.getString(MenuTemplate::kFrameType), MenuTemplateMulti::kFramePadded);
    const double pad = menu.getFloat(MenuTemplate::kFramePadding);
    const QRgb fill = menu.getColour(MenuTemplate::kFrameFillColour).rgb();
    const QRgb select = menu.getColour(MenuTemplate::kFrameSelectColour).rgb();
    ASSERT_NE(fill, select);

    view->onButton(PreviewView::RemoteRight);
    layer->deliverFrame(filled(860, 484, kMovieColour));
    const QImage shot = grab("menu-padded-title-2");
    for (int i = 0; i < 3; ++i) {
        // The middle of the band left of the thumbnail, mapped from the page into the picture.
        const Rect thumb = view->getThumbRects()[size_t(i)];
        const Point band = movePoint({thumb.x - pad / 2, thumb.midY()}, view->getBaseRect(), kMenuRect);
        const QRgb seen = shot.pixel(int(band.x), int(preview::kViewSize.height - band.y));
        EXPECT_TRUE(near(seen, i == 1 ? select : fill)) << i << " " << hex(seen);
    }
}

TEST_F(PreviewPicture, AFourByThreeTitleIsPillarboxed) {
    startInMenu(2);
    title(0).size = {640, 480};
    view->onButton(PreviewView::RemotePlay);
    ASSERT_EQ(view->getStage(), PreviewView::StagePlaying);
    layer->deliverFrame(filled(640, 480, kMovieColour));
    const QImage shot = grab("title-4x3");
    for (int y : {62, 304, 545}) {
        for (int x : {54, 100, 160, 807, 850, 913})
            EXPECT_EQ(shot.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
        for (int x : {161, 400, 806})
            EXPECT_EQ(shot.pixel(x, y), kMovieColour) << x << "," << y;
    }
    // No overlay while a title plays.
    EXPECT_EQ(shot.pixel(thumbCentre(1).toPoint()), kMovieColour);
}

TEST_F(PreviewPicture, LoadingAndErrorOnBlackInsideTheBezel) {
    makePreviews(1, false);
    view->startMovie(source.get(), previews);
    layer->deliverFrame(filled(860, 484, kMovieColour)); // no picture while loading
    const QImage bezel = AppResources::current().image(PreviewView::kBezelImage);
    ASSERT_EQ(bezel.size(), QSize(968, 608));

    for (const char* name : {"loading", "error"}) {
        const QImage shot = grab(name);
        const QRect menu = pixels(kMenuRect);
        int white = 0;
        for (int y = menu.center().y() - 20; y <= menu.center().y() + 20; ++y)
            for (int x = menu.center().x() - 60; x <= menu.center().x() + 60; ++x)
                if (shot.pixel(x, y) == qRgb(255, 255, 255)) ++white;
        EXPECT_GT(white, 20) << name;
        for (QPoint corner : {menu.topLeft(), menu.topRight(), menu.bottomLeft(), menu.bottomRight()})
            EXPECT_EQ(shot.pixel(corner), qRgb(0, 0, 0)) << name;
        EXPECT_NE(shot.pixel(menu.center() + QPoint(100, 100)), kMovieColour) << name;
        for (QPoint outside : {QPoint(20, 300), QPoint(484, 20), QPoint(484, 590), QPoint(940, 300)})
            EXPECT_EQ(shot.pixel(outside), bezel.pixel(outside) | 0xff000000u) << name;
        title(0).error = true;
        ASSERT_TRUE(waitForStage(PreviewView::StageError));
    }
}

TEST_F(PreviewPicture, NoFrameYetShowsBlackAndAnyFrameSizeFillsItsRectangle) {
    startInMenu(2);
    const QPoint hole = thumbCentre(0).toPoint();
    EXPECT_EQ(grab("menu-no-frame").pixel(hole), qRgb(0, 0, 0));
    for (QSize size : {QSize(3, 2), QSize(4000, 10), QSize(1, 1)}) {
        layer->deliverFrame(filled(size.width(), size.height(), kMovieColour));
        EXPECT_EQ(view->grab().toImage().pixel(hole) | 0xff000000u, kMovieColour) << size.width();
    }
}

TEST_F(PreviewPicture, APageWithoutSizeHasNoImagesAndNoOverlay) {
    QVariantMap variant{{"base-size", "SIZE(0,0)"}, {"usable", "RECT(60,40,1160,530)"}};
    const QString file = writeTemplateFile(dir, {{"standard", makeTemplate("Standard", variant)}});
    makePreviews(2, true, "standard", file);
    pmaker->finished = true;
    view->startMovie(source.get(), previews);
    ASSERT_TRUE(waitForStage(PreviewView::StageMenu));
    EXPECT_TRUE(view->getBackground().isNull());
    EXPECT_TRUE(view->getBackgroundHi().isNull());
    EXPECT_TRUE(view->overlayImage().isNull());
    layer->deliverFrame(filled(860, 484, kMovieColour));
    const QImage shot = grab("menu-no-page");
    EXPECT_EQ(shot.pixel(pixels(kMenuRect).center()), kMovieColour); // the movie alone
    // The mouse finds no title on a page without size, and changes nothing.
    mouse(QEvent::MouseMove, {300, 300});
    EXPECT_EQ(view->getSelectedIndex(), 0);
}

TEST_F(PreviewPicture, ASelectionPastTheTitlesDrawsNoHighlight) {
    pmaker->finishedWhenEmpty = true;
    makePreviews(0, true, "aurora");
    pmaker->finished = true;
    view->startMovie(source.get(), previews);
    ASSERT_TRUE(waitForStage(PreviewView::StageMenu));
    ASSERT_EQ(view->getSelectedIndex(), 0); // and no title 0
    const QImage overlay = view->overlayImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(overlay.isNull());
    const QRgb select = source->menu->getColour(MenuTemplate::kFrameSelectColour).rgb();
    int selected = 0;
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x)
            if (near(overlay.pixel(x, y), select, 8)) ++selected;
    EXPECT_EQ(selected, 0);
    grab("menu-no-titles");
}

TEST_F(PreviewPicture, ThePointingHandOverThePictureOnly) {
    startInMenu(1);
    mouse(QEvent::MouseMove, {300, 300});
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    mouse(QEvent::MouseMove, {20, 300});
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    mouse(QEvent::MouseMove, {300, 58});
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(view->size(), QSize(968, 608));
}

} // namespace
