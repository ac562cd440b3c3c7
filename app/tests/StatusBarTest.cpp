// The burn's status bar: progress modes, done and its one beep, and its painting.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>

#include "../../Common/tests/TestApplication.h"
#include "StatusBar.h"

namespace {

TEST(StatusBarTest, ProgressMessagesStartTheAnimationOnceThenShowDeterminateValues) {
    test::application();
    StatusBar bar(nullptr, [] {});
    bar.show();
    bar.hideProgress(); // without progress: nothing
    EXPECT_FALSE(bar.cancelButton()->isVisible());
    EXPECT_FALSE(bar.doneButton()->isVisible());

    bar.showProgressMessage("Burning", -1);
    bar.showProgressMessage("Burning", -1);
    EXPECT_EQ(bar.animationStarts(), 1);
    EXPECT_EQ(bar.progressBar()->maximum(), 0);
    EXPECT_TRUE(bar.cancelButton()->isVisible());
    bar.showProgressMessage("Converting", 0.5);
    EXPECT_EQ(bar.progressBar()->maximum(), 100);
    EXPECT_EQ(bar.progressBar()->value(), 50);
    EXPECT_EQ(bar.message(), "Converting");

    bar.hideProgress(); // Cancel goes, bar and text stay
    EXPECT_FALSE(bar.cancelButton()->isVisible());
    EXPECT_EQ(bar.progressBar()->value(), 50);
    EXPECT_EQ(bar.message(), "Converting");
    bar.showProgressMessage("Again", 0.25); // the first call after hiding shows Cancel again
    EXPECT_TRUE(bar.cancelButton()->isVisible());
}

TEST(StatusBarTest, DoneTakesCancelsPlaceAndBeepsOnce) {
    test::application();
    int beeps = 0;
    StatusBar bar(nullptr, [&] { ++beeps; });
    bar.show();
    bar.showProgressMessage("Burning", 0.3);
    bar.setDone(true);
    bar.setDone(true);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(bar.doneButton()->isVisible());
    EXPECT_FALSE(bar.cancelButton()->isVisible());
    EXPECT_EQ(bar.message(), "Finished");
    EXPECT_EQ(bar.progressBar()->value(), 100);
    bar.setDone(false);
    EXPECT_FALSE(bar.doneButton()->isVisible());
    EXPECT_TRUE(bar.cancelButton()->isVisible());
    EXPECT_EQ(beeps, 1);
}

TEST(StatusBarTest, PaintsAGreyGradientUnderTwoTopRows) {
    test::application();
    StatusBar bar(nullptr, [] {});
    bar.resize(300, 44);
    for (QWidget* child : bar.findChildren<QWidget*>())
        child->hide();
    QImage image(bar.size(), QImage::Format_RGB32);
    bar.render(&image);
    EXPECT_EQ(qGray(image.pixel(150, 0)), 121);
    EXPECT_EQ(qGray(image.pixel(150, 1)), 232);
    EXPECT_NEAR(qGray(image.pixel(150, 2)), 191, 3);
    EXPECT_NEAR(qGray(image.pixel(150, 43)), 151, 3);
}

} // namespace
