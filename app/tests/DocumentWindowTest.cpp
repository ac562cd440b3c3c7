// The project window offscreen: its parts, the status-bar slot, closing and quitting with an
// edited or burning document, and the controller's new and open.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenuBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/TestApplication.h"
#include "AppDelegate.h"
#include "DVDView.h"
#include "DocumentFakes.h"
#include "DocumentWindow.h"
#include "MediaBrowserView.h"
#include "MyDocumentController.h"
#include "NotificationNames.h"
#include "OptionBarView.h"
#include "OptionButton.h"
#include "OptionPopupView.h"
#include "PreviewLink.h"
#include "ThemeView.h"

namespace {

TEST(DocumentWindowTest, WindowHoldsCanvasBrowserOptionBarToolbarAndAStatusSlot) {
    test::application();
    test::FakeDialogService alerts;
    MyDocumentController controller;
    DocumentWindow* window = controller.newDocument();
    ASSERT_EQ(controller.windows().size(), 1);
    EXPECT_EQ(window->splitter().indexOf(&window->browserPane()), 0);
    EXPECT_EQ(window->splitter().indexOf(&window->canvas()), 1);
    EXPECT_TRUE(window->optionBar().isVisible());
    auto* toolbar = window->findChild<QToolBar*>("toolbar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->actions().contains(window->document().burnAction()));
    EXPECT_TRUE(toolbar->actions().contains(window->document().previewAction()));
    EXPECT_FALSE(window->statusSlot().isVisible());
    EXPECT_FALSE(window->document().isEdited());
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(window->windowTitle().contains("[*]"));

    // The burn's status bar lies over the bottom, full width, kept there on resize; burn stays off.
    window->document().showViewStatus(true);
    window->resize(900, 600);
    QCoreApplication::processEvents();
    const QWidget* content = window->centralWidget();
    const int height = window->statusSlot().height();
    EXPECT_TRUE(window->statusSlot().isVisible());
    EXPECT_TRUE(window->document().statusBar().isVisible());
    EXPECT_EQ(window->statusSlot().geometry(),
              QRect(0, content->height() - height, content->width(), height));
    EXPECT_FALSE(window->document().burnAction()->isEnabled());
    EXPECT_FALSE(window->canvas().bEnabled());
    EXPECT_FALSE(window->browserPane().findChild<QTreeView*>()->isEnabled());
    window->document().onDone();
    EXPECT_FALSE(window->statusSlot().isVisible());
    EXPECT_TRUE(window->canvas().bEnabled());
    EXPECT_TRUE(window->browserPane().findChild<QTreeView*>()->isEnabled());

    window->document().markEdited();
    EXPECT_TRUE(window->isWindowModified());
}

// Answers save panels with a chosen path.
struct SavingAlerts : test::FakeDialogService {
    QString path;
    QString savePath(QWidget*, const QString&, const QString&, const QString&) override { return path; }
};

TEST(DocumentWindowTest, TheMediaBrowserPaneHidesAndTheSplitKeepsItsWidths) {
    test::application();
    MyDocumentController controller;
    DocumentWindow* window = controller.newDocument();
    window->resize(1400, 700);
    window->show();
    QCoreApplication::processEvents();
    QAction* item = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
        if (action->text() == "Hide Media Browser") item = action;
    ASSERT_NE(item, nullptr) << "the browser shows when the document opens";
    EXPECT_TRUE(window->showMediaBrowser());

    // Both panes: the browser at least 250 wide, the canvas at least 850.
    QSplitter& split = window->splitter();
    split.setSizes({1000, 400});
    QCoreApplication::processEvents();
    EXPECT_LE(split.sizes().at(0), 1400 - 850);
    EXPECT_GE(split.sizes().at(1), 850);
    split.setSizes({10, 1390});
    QCoreApplication::processEvents();
    EXPECT_GE(split.sizes().at(0), 250);
    // Growing the window widens the canvas; the browser keeps its width.
    const int browserWidth = split.sizes().at(0);
    window->resize(1600, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(split.sizes().at(0), browserWidth);

    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->showMediaBrowser());
    EXPECT_FALSE(window->browserPane().isVisible());
    EXPECT_EQ(item->text(), "Show Media Browser");
    EXPECT_EQ(window->canvas().width(), split.width()) << "the canvas fills the split";
    item->trigger();
    EXPECT_EQ(item->text(), "Hide Media Browser");
    EXPECT_TRUE(window->browserPane().isVisible());
    window->close();
}

TEST(DocumentWindowTest, TheCapacityWarningWaitsWhileThePopupShowsAPanel) {
    test::application();
    MyDocumentController controller;
    DocumentWindow* window = controller.newDocument();
    window->show();
    QCoreApplication::processEvents();
    Document& doc = window->document();
    QWidget* during = nullptr;
    bool wasOpen = false;
    QTimer::singleShot(0, [&] {
        wasOpen = doc.optionPopup().isOpen();
        doc.optionCapacityWarning(); // must not replace the theme list
        during = doc.optionPopup().childView();
        doc.optionPopup().onPopupDone();
    });
    QTimer bound; // the popup's loop ends even if the close above failed
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] { doc.optionPopup().onPopupDone(); });
    bound.start(10000);
    doc.optionTheme(window->optionBar().btnTheme());
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(during, &doc.themeView());
    EXPECT_FALSE(doc.optionPopup().isOpen());
    window->close();
}

TEST(DocumentWindowTest, PreviewTakesTheWindowsPlaceUntilItsQuit) {
    test::application();
    test::FakeDialogService alerts;
    auto owned = std::make_unique<test::FakeDocumentMaker>();
    test::FakeDocumentMaker* maker = owned.get();
    auto* window = new DocumentWindow(nullptr, std::move(owned));
    window->show();
    Document& doc = window->document();
    doc.addFiles({QUrl::fromLocalFile("/movies/a.mp4")}, -1);
    NotificationCenter::defaultCenter().post(
        notifications::kFinishedThumbnail, maker,
        {{notifications::kIndexKey, 0}, {notifications::kThumbKey, QImage(8, 8, QImage::Format_RGB32)}});
    ASSERT_TRUE(doc.previewAction()->isEnabled());

    doc.previewAction()->trigger();
    PreviewWindowController& preview = static_cast<PreviewLink&>(doc.preview()).previewController();
    ASSERT_NE(preview.window(), nullptr);
    EXPECT_TRUE(preview.window()->isVisible());
    EXPECT_FALSE(window->isVisible()) << "the player takes the document window's place";
    ASSERT_NE(preview.getMaker(), nullptr);
    EXPECT_EQ(&preview.getMaker()->project(), &maker->project());

    preview.onQuit();
    EXPECT_FALSE(preview.window()->isVisible());
    EXPECT_FALSE(preview.remotewindow()->isVisible());
    EXPECT_TRUE(window->isVisible());
    delete window;
}

TEST(DocumentWindowTest, ClosingAsksForEditedDocumentsAndRefusesWhileBurning) {
    test::application();
    SavingAlerts alerts;
    QTemporaryDir folder;
    MyDocumentController controller;
    DocumentWindow* window = controller.newDocument();

    window->document().setBurning(true);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(alerts.requests.back().informativeText, "You cannot quit while a burn is in progress.");
    window->document().setBurning(false);

    window->document().markEdited();
    alerts.modalAnswer.button = 1; // Cancel
    EXPECT_FALSE(controller.closeAll());
    EXPECT_EQ(alerts.requests.back().buttons, (QStringList{"Save", "Cancel", "Don't Save"}));
    EXPECT_EQ(controller.windows().size(), 1);

    // Save with a chosen path: the file is written and the window may close.
    // A cancelled save panel keeps the window.
    alerts.modalAnswer.button = 0;
    EXPECT_FALSE(controller.closeAll());
    EXPECT_EQ(controller.windows().size(), 1);
    alerts.path = folder.filePath("p.tavlo");
    EXPECT_TRUE(controller.closeAll());
    EXPECT_TRUE(QFile::exists(alerts.path));
    EXPECT_TRUE(controller.windows().isEmpty());

    // Discard closes without saving.
    DocumentWindow* second = controller.newDocument();
    second->document().markEdited();
    alerts.modalAnswer.button = 2;
    EXPECT_TRUE(controller.closeAll());
}

TEST(DocumentWindowTest, QuitRunsOneCheckLockFirstThenTheDocuments) {
    test::FakeDialogService alerts;
    MyApplication& app = test::application();
    AppDelegate delegate(std::make_shared<test::FakeBurnerService>());
    MyDocumentController controller;
    int refused = 0;
    app.setDelegate(&delegate);
    app.setQuitRefusedHandler([&] { ++refused; });
    app.setCloseDocumentsHandler([&] { return controller.closeAll(); });
    DocumentWindow* window = controller.newDocument();
    window->document().markEdited();

    ASSERT_TRUE(delegate.canStartBurn(true));
    EXPECT_FALSE(app.terminate());
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(alerts.requests.empty()); // the documents were not asked
    delegate.endBurn();

    alerts.modalAnswer.button = 1; // Cancel: the quit stops
    EXPECT_FALSE(app.terminate());
    EXPECT_EQ(controller.windows().size(), 1);

    app.setCloseDocumentsHandler({});
    app.setQuitRefusedHandler({});
    app.setDelegate(nullptr);
}

TEST(DocumentWindowTest, OpeningNamesBadFilesAndMakesNoWindow) {
    test::application();
    test::FakeDialogService alerts;
    QTemporaryDir folder;
    const QString junk = folder.filePath("junk.tavlo");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project");
    file.close();
    MyDocumentController controller;
    EXPECT_EQ(controller.openDocument(junk), nullptr);
    EXPECT_TRUE(controller.windows().isEmpty());
    ASSERT_EQ(alerts.requests.size(), 1u);
    EXPECT_TRUE(alerts.requests[0].informativeText.contains("junk.tavlo"));

    controller.openAtLaunch({});
    EXPECT_EQ(controller.windows().size(), 1);
}

} // namespace
