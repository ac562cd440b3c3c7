#include <gtest/gtest.h>

#include <QPainter>

#include "DVDTextField.h"
#include "InsertView.h"
#include "NotificationNames.h"
#include "OptionButton.h"
#include "OptionButtonCell.h"
#include "SmallButton.h"
#include "ViewTestSupport.h"

#include "../../Common/tests/TestApplication.h"

namespace {

// Records whether a press got past the child.
class PressCatcher : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Bounding box of the pixels matching `pick`.
template <typename Pick> QRect inkBox(const QImage& image, Pick pick) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pick(image.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(SmallButton, RestsHalfTransparentAndBrightensOnlyWhenEnabled) {
    test::application();
    PressCatcher parent;
    auto* button = new SmallButton(&parent);
    button->resize(20, 20);
    int calls = 0;
    SmallButton* called = nullptr;
    button->setAction([&](SmallButton* sender) { ++calls, called = sender; });
    EXPECT_EQ(button->alphaValue(), 0.5);

    test::enter(button);
    EXPECT_EQ(button->alphaValue(), 1.0);
    test::leave(button);
    EXPECT_EQ(button->alphaValue(), 0.5);

    test::click(button, {10, 10});
    EXPECT_EQ(calls, 1) << "a release sends the action";
    EXPECT_EQ(called, button);
    EXPECT_EQ(parent.presses, 0) << "the press is swallowed";

    button->setEnabled(false);
    test::enter(button);
    EXPECT_EQ(button->alphaValue(), 0.5) << "no hover look while disabled";
    test::click(button, {10, 10});
    EXPECT_EQ(calls, 1) << "disabled: no action";

    button->setEnabled(true);
    button->setAction({});
    test::click(button, {10, 10}); // no action set: nothing, and no crash
    EXPECT_EQ(calls, 1);
}

TEST(SmallButton, ChangingTheHiddenStateRestoresTheRestingLook) {
    test::application();
    QWidget parent;
    auto* button = new SmallButton(&parent);
    test::enter(button);
    ASSERT_EQ(button->alphaValue(), 1.0);
    button->hide();
    EXPECT_EQ(button->alphaValue(), 0.5);
    test::enter(button);
    button->hide(); // already hidden: the state does not change, the look stays
    EXPECT_EQ(button->alphaValue(), 1.0);
    button->show();
    EXPECT_EQ(button->alphaValue(), 0.5);
}

TEST(SmallButton, DrawsItsPictureAtItsAlpha) {
    test::application();
    SmallButton button;
    button.resize(20, 20);
    button.setImage(test::solidImage(20, 20, Qt::red));
    EXPECT_NEAR(test::render(&button).pixelColor(10, 10).alphaF(), 0.5, 0.01);
    test::enter(&button);
    EXPECT_NEAR(test::render(&button).pixelColor(10, 10).alphaF(), 1.0, 0.01);

    SmallButton empty; // no picture: nothing drawn
    empty.resize(20, 20);
    EXPECT_EQ(test::render(&empty).pixelColor(10, 10).alpha(), 0);
}

TEST(InsertView, DrawsItsPictureOverTheWholeBoundsAtHalfOpacity) {
    test::application();
    test::ScopedImages images({{"insert-image.png", test::solidImage(8, 4, Qt::green)}});
    InsertView marker;
    marker.resize(InsertView::kWidth, InsertView::kHeight);
    const QImage look = test::render(&marker);
    for (const QPoint p : {QPoint(0, 0), QPoint(40, 22), QPoint(79, 44)}) {
        EXPECT_NEAR(look.pixelColor(p).alphaF(), 0.5, 0.01) << p.x() << "," << p.y();
        EXPECT_GT(look.pixelColor(p).green(), 100);
    }
    test::saveLook(look, "InsertView");

    test::ScopedImages none({});
    EXPECT_EQ(test::render(&marker).pixelColor(40, 22).alpha(), 0) << "no picture, nothing drawn";
}

TEST(OptionButtonCell, TitlePlaces) {
    struct Case {
        QRectF rect;
        QPointF dark;
    };
    const Case cases[] = {
        {{0, 0, 100, 30}, {7, 10}},
        {{34.9, 2.5, 100, 30}, {41, 12.5}}, // x truncated, y kept
        {{-12.5, -3, 100, 30}, {-5, 7}},    // toward zero: -5.5 gives -5
    };
    for (const Case& c : cases) {
        const auto places = OptionButtonCell::titlePlaces(c.rect);
        EXPECT_EQ(places.dark, c.dark) << c.rect.x();
        EXPECT_EQ(places.light, c.dark + QPointF(0, 1)) << "the light copy one pixel lower";
    }
}

TEST(OptionButtonCell, DrawsABlackTitleOverAFaintWhiteCopyOnePixelLower) {
    test::application();
    QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(14);
        const QRectF rect(3.8, 2, 100, 30);
        EXPECT_EQ(OptionButtonCell::drawTitle(painter, "Theme", font, rect), rect);
    }
    const QRect dark = inkBox(image, [](QColor c) { return c.alpha() > 200 && c.lightness() < 60; });
    const QRect light =
        inkBox(image, [](QColor c) { return c.alpha() > 5 && c.alpha() < 60 && c.lightness() > 200; });
    ASSERT_FALSE(dark.isEmpty());
    ASSERT_FALSE(light.isEmpty());
    EXPECT_EQ(light.bottom(), dark.bottom() + 1) << "the light copy shows just below the black title";
    EXPECT_GE(dark.left(), 10);
    EXPECT_GE(dark.top(), 12);
}

TEST(OptionButton, DrawsItsTitleEmbossedRightOfItsPicture) {
    test::application();
    OptionButton button("Standard");
    button.resize(200, 40);
    QImage picture = test::solidImage(34, 35, Qt::red);
    button.setIcon(QIcon(QPixmap::fromImage(picture)));
    button.setIconSize({34, 35});
    EXPECT_GE(button.titleRect().left(), 34) << "the title rectangle starts right of the picture";
    const QImage look = test::render(&button);
    test::saveLook(look, "OptionButton");
    const QRect dark = inkBox(look, [](QColor c) { return c.alpha() > 200 && c.lightness() < 40; });
    ASSERT_FALSE(dark.isEmpty()) << "a black title is drawn";
    EXPECT_GE(dark.left(), int(button.titleRect().left()) + 7);
}

TEST(DVDTextField, TakingFocusPostsClickedAndStillEditsInPlace) {
    test::application();
    QWidget window;
    auto* field = new DVDTextField(&window);
    field->resize(200, 24);
    EXPECT_EQ(field->focusPolicy(), Qt::ClickFocus) << "reached by a click, never by Tab";
    EXPECT_FALSE(field->hasFrame());

    test::PostRecorder clicked(notifications::kDVDTextFieldClicked);
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &focus);
    ASSERT_EQ(clicked.posts.size(), 1u);
    EXPECT_EQ(clicked.posts[0].sender, field);
    EXPECT_TRUE(clicked.posts[0].userInfo.isEmpty());

    test::pressKey(field, Qt::Key_X, "x");
    EXPECT_EQ(field->text(), "x") << "the field edits as usual";
}
