// The document with the program's own views: the authoring canvas and the media browser are the
// senders it hears, and its answers reach their tiles and selection.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QMenuBar>

#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/FakePropertySource.h"
#include "../../Common/tests/MediaFixtures.h"
#include "../../Common/tests/TestApplication.h"
#include "AppDelegate.h"
#include "BrowserTableView.h"
#include "DVDMovieView.h"
#include "DVDProject.h"
#include "DVDView.h"
#include "Document.h"
#include "DocumentFakes.h"
#include "DocumentWindow.h"
#include "MainMenu.h"
#include "MediaBrowserController.h"
#include "MediaBrowserLink.h"
#include "MediaBrowserView.h"
#include "MediaItemModel.h"
#include "MediaOutlineModel.h"
#include "MediaOutlineView.h"
#include "MenuTemplateMulti.h"
#include "MyDocumentController.h"
#include "NotificationNames.h"
#include "Settings.h"

using namespace notifications;

namespace {

void post(const char* name, const void* sender, const QVariantMap& info) {
    NotificationCenter::defaultCenter().post(name, sender, info);
}

TEST(DocumentViews, TheWindowsCanvasIsTheDocumentsAndLaysOutOnItsTemplate) {
    test::application();
    test::FakeDialogService alerts;
    DVDView::setAnimationsEnabled(false);
    auto makerOwned = std::make_unique<test::FakeDocumentMaker>();
    test::FakeDocumentMaker* maker = makerOwned.get();
    auto* window = new DocumentWindow(nullptr, std::move(makerOwned), std::make_unique<test::FakePreview>());
    DVDView& canvas = window->canvas();
    Document& document = window->document();

    // One template, from the bundled file at 16:9, shared by the canvas and the maker.
    EXPECT_EQ(canvas.mtemplate(), &document.menuTemplate());
    EXPECT_EQ(maker->mtemplate.get(), &document.menuTemplate());
    EXPECT_EQ(document.menuTemplate().getRatio(), Document::kMenuRatio);
    EXPECT_NE(canvas.titleField(), nullptr) << "the template made the title field";

    const QVariantList urls{QUrl::fromLocalFile("/movies/a.mp4"), QUrl::fromLocalFile("/movies/b.mp4"),
                            QUrl::fromLocalFile("/movies/c.mp4")};
    post(kFilesAdded, canvas.notificationSender(), {{kFilesKey, urls}});
    ASSERT_EQ(canvas.movieCount(), 3);
    EXPECT_EQ(maker->project().movies().size(), 3);
    EXPECT_TRUE(document.isEdited());

    // Another object's posts are not the canvas's.
    post(kFilesAdded, &document, {{kFilesKey, urls}});
    post(kRemoveMovie, &document, {{kIndexKey, 0}});
    EXPECT_EQ(canvas.movieCount(), 3);

    post(kFilesMoved, canvas.notificationSender(), {{kFilesKey, QVariantList{0}}, {kIndexKey, 3}});
    post(kRemoveMovie, canvas.notificationSender(), {{kIndexKey, 0}});
    ASSERT_EQ(canvas.movieCount(), 2);
    ASSERT_EQ(maker->project().movies().size(), 2);
    for (int i = 0; i < 2; ++i) {
        document.maker().project().movies().at(i)->setTitle(QString("t%1").arg(i));
        post(kFinishedMovieRead, maker->notificationSender(), {{kIndexKey, i}});
    }
    EXPECT_EQ(canvas.tile(0)->title(), "t0");
    EXPECT_EQ(canvas.tile(1)->title(), "t1");
    EXPECT_EQ(maker->project().movies().at(1)->movie().value_or(QString()), "/movies/a.mp4");

    // The canvas's own title edit names the DVD.
    post(kTitleChanged, canvas.notificationSender(), {{kTitleKey, "Holiday"}});
    EXPECT_EQ(maker->project().title().value_or(QString()), "Holiday");

    document.clearEdited();
    delete window;
    DVDView::setAnimationsEnabled(true);
}

TEST(DocumentViews, ADoubleClickInTheBrowserAddsItsSelectionAtTheEnd) {
    test::application();
    test::MediaTree tree;
    Settings settings(tree.path("settings.ini"));
    BrowserRoots roots;
    roots.moviesFolder = tree.dir("Movies");
    roots.iTunesLibraryFile = tree.path("none.xml");
    for (const char* name : {"a.mov", "b.mov", "c.mov"})
        tree.file(QString("Movies/") + name);
    auto state = std::make_shared<test::FakeSourceState>();
    MediaBrowserView view(roots, settings, test::FakePropertySource::factory(state));
    view.resize(600, 500);
    view.show();
    MediaOutlineModel* outline = view.controller().outlineModel();
    view.outline()->selectionModel()->select(outline->indexOfRoot(2), QItemSelectionModel::ClearAndSelect);
    view.controller().step();
    view.controller().step();
    QCoreApplication::processEvents();
    view.setSelectedTab(MediaBrowserView::ListTab);
    MediaItemModel* items = view.controller().itemModel();
    ASSERT_EQ(items->rowCount(), 3);

    test::FakeCanvas canvas;
    MediaBrowserLink browser(&view);
    auto makerOwned = std::make_unique<test::FakeDocumentMaker>();
    test::FakeDocumentMaker* maker = makerOwned.get();
    Document::Parts parts;
    parts.maker = std::move(makerOwned);
    parts.preview = std::make_unique<test::FakePreview>();
    parts.canvas = &canvas;
    parts.browser = &browser;
    parts.sounds = [](const QString&) { return nullptr; };
    Document document(std::move(parts));
    document.addFiles({QUrl::fromLocalFile("/movies/first.mp4")}, -1);

    QItemSelectionModel* selection = view.list()->selectionModel();
    selection->select(items->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(items->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The list's double click: posted with the enclosing panel as the sender.
    MediaBrowserView::postDoubleClick(view.list()->viewport());

    EXPECT_EQ(maker->calls, (QStringList{"add first 0", "add a 1", "add c 2"}));
    ASSERT_EQ(canvas.tiles.size(), 3u);
    EXPECT_EQ(maker->project().movies().at(1)->movie().value_or(QString()), tree.path("Movies/a.mov"));
}

TEST(DocumentViews, PreferencesAndAboutAreInTheMenusAndPreferencesReachesTheDelegate) {
    MyApplication& app = test::application();
    test::FakeDialogService alerts;
    AppDelegate delegate(std::make_shared<test::FakeBurnerService>());
    app.setDelegate(&delegate);
    MyDocumentController controller;
    DocumentWindow* window = controller.newDocument();
    auto find = [window](const QString& title) -> QAction* {
        for (QAction* action : window->menuBar()->findChildren<QAction*>())
            if (action->text() == title) return action;
        return nullptr;
    };
    QAction* preferences = find(MainMenu::kPreferencesTitle);
    QAction* about = find(MainMenu::kAboutTitle);
    ASSERT_NE(preferences, nullptr);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(preferences->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(about->menuRole(), QAction::AboutRole);

    EXPECT_EQ(delegate.preferencesController(), nullptr);
    preferences->trigger();
    EXPECT_NE(delegate.preferencesController(), nullptr) << "the delegate made and showed its window";

    controller.closeAll();
    app.setDelegate(nullptr);
}

} // namespace
