// The application delegate's menu actions: the about box, the user guide and the log file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include "AboutBox.h"
#include "AppDelegate.h"

#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/FakeWorkspace.h"
#include "UserGuide.h"
#include "../../Common/tests/TestApplication.h"

namespace {

struct Delegate {
    std::shared_ptr<test::FakeWorkspace> workspace = std::make_shared<test::FakeWorkspace>();
    AppDelegate delegate{std::make_shared<test::FakeBurnerService>(), nullptr, nullptr, workspace};
};

// Runs onAbout while `inside` is queued to act on the open panel; a bound closes the panel should
// `inside` fail to, so the test never hangs.
struct AboutRun {
    QDialog* panel = nullptr;
    AboutBox* box = nullptr;
    bool modal = false;
    QSize size;
    bool bounded = false;
};

AboutRun runAbout(AppDelegate& delegate, const std::function<void(AboutRun&)>& inside) {
    AboutRun run;
    QTimer::singleShot(0, [&] {
        run.panel = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!run.panel) return;
        run.box = run.panel->findChild<AboutBox*>();
        run.modal = run.panel->windowModality() == Qt::ApplicationModal;
        run.size = run.panel->size();
        inside(run);
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
        if (QWidget* open = QApplication::activeModalWidget()) {
            run.bounded = true;
            open->close();
        }
    });
    bound.start(10000);
    delegate.onAbout();
    return run;
}

} // namespace

TEST(AppDelegateActions, AboutBoxIsAnApplicationModalPanelThatItsPageAndItsCloseButtonEnd) {
    test::application();
    Delegate d;

    // Closed by the page: its "dorvik:closeView" link.
    const AboutRun byPage = runAbout(d.delegate, [](AboutRun& run) {
        if (run.box) emit run.box->anchorClicked(QUrl("dorvik:closeView"));
    });
    ASSERT_NE(byPage.panel, nullptr) << "the about box runs modally";
    ASSERT_NE(byPage.box, nullptr);
    EXPECT_FALSE(byPage.bounded) << "closeView ended the modal run";
    EXPECT_TRUE(byPage.modal);
    EXPECT_EQ(byPage.size, QSize(600, 500));

    // Closed by the panel's close control, while an outer loop of the caller's own is running:
    // only the panel's run ends.
    QEventLoop outer;
    bool outerStillRunning = false;
    AboutRun byButton;
    QTimer::singleShot(0, [&] {
        byButton = runAbout(d.delegate, [](AboutRun& run) { run.panel->close(); });
        outerStillRunning = outer.isRunning();
        outer.quit();
    });
    QTimer bound;
    QObject::connect(&bound, &QTimer::timeout, &outer, &QEventLoop::quit);
    bound.start(15000);
    outer.exec();
    ASSERT_NE(byButton.panel, nullptr);
    EXPECT_FALSE(byButton.bounded);
    EXPECT_TRUE(outerStillRunning);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The page's website link opens in the browser and leaves the box open.
    const AboutRun byLink = runAbout(d.delegate, [](AboutRun& run) {
        if (!run.box) return;
        emit run.box->anchorClicked(QUrl("dorvik:link:https://tavlo.example.org/"));
        QTimer::singleShot(0, run.panel, [panel = run.panel] { panel->close(); });
    });
    EXPECT_FALSE(byLink.bounded);
    ASSERT_EQ(d.workspace->opened.size(), 1);
    EXPECT_EQ(d.workspace->opened.front(), QUrl("https://tavlo.example.org/"));
}

TEST(AppDelegateActions, HelpOpensTheUserGuideAndTheLogFileIsRevealed) {
    test::application();
    Delegate d;
    d.delegate.showHelp();
    ASSERT_EQ(d.workspace->opened.size(), 1);
    const QUrl guide = d.workspace->opened.front();
    EXPECT_EQ(guide.path(), "/tavlo-pro-user-guide");
    EXPECT_EQ(guide.scheme(), "https");
    EXPECT_EQ(guide, QUrl(QString(UserGuide::kDefaultAddress) + UserGuide::kPath));

    d.delegate.revealLogPath();
    EXPECT_EQ(d.workspace->revealed, QStringList{AppDelegate::logPath()});
    EXPECT_EQ(d.workspace->opened.size(), 1);
}
