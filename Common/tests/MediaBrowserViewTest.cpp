#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include "BrowserImages.h"
#include "BrowserTableView.h"
#include "FakePropertySource.h"
#include "FilterButtonCell.h"
#include "MediaBrowserController.h"
#include "MediaBrowserMainView.h"
#include "MediaBrowserView.h"
#include "MediaFixtures.h"
#include "MediaImageView.h"
#include "MediaItemModel.h"
#include "MediaItemView.h"
#include "MediaOutlineModel.h"
#include "MediaOutlineView.h"
#include "MyCollectionView.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Settings.h"

namespace {

constexpr int kMoviesRow = 2;

// ---- Pure rules ----------------------------------------------------------------------------------

TEST(GridClick, SelectionOnRelease) {
    using Rows = std::vector<int>;
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int hit;
        Rows selected;
        Rows result;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Case cases[] = {
        {Qt::NoModifier, 2, {0, 4}, {2}},
        {ctrl, 2, {0, 4}, {0, 2, 4}},
        {ctrl, 4, {0, 4}, {0, 4}}, // a Control-click never deselects
        {ctrl, 1, {}, {1}},
        {shift, 2, {0, 4}, {2}},
        {ctrl | shift, 2, {0, 4}, {2}},
        {Qt::AltModifier, 2, {0}, {2}},
        {ctrl | Qt::KeypadModifier, 3, {0}, {3}},
        {Qt::NoModifier, -1, {0, 4}, {0, 4}}, // no item: the selection stays
        {ctrl, -1, {1}, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyCollectionView::clickSelection(c.selected, c.hit, c.modifiers), c.result)
            << int(c.modifiers) << " hit " << c.hit;
}

TEST(GridDrag, DraggedRowsAndThePicture) {
    EXPECT_EQ(MyCollectionView::draggedRows(3, {5, 3, 1}), (std::vector<int>{1, 3, 5}))
        << "a selected item: all";
    EXPECT_EQ(MyCollectionView::draggedRows(2, {5, 3, 1}), std::vector<int>{2}) << "an unselected one: alone";
    EXPECT_TRUE(MyCollectionView::draggedRows(-1, {1}).empty());

    struct Size {
        int n;
        QSize size;
        QPoint hotSpot;
    };
    for (const Size& c :
         {Size{1, {96, 54}, {48, 27}}, Size{3, {120, 66}, {60, 33}}, Size{2, {108, 60}, {54, 30}}}) {
        EXPECT_EQ(MyCollectionView::dragImageSize(c.n), c.size) << c.n;
        EXPECT_EQ(MyCollectionView::dragHotSpot(c.size), c.hotSpot) << c.n;
    }
    EXPECT_EQ(MyCollectionView::dragHotSpot(QSize(121, 67)), QPoint(60, 33)) << "halves truncated";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MyCollectionView::dragIconRect(i, 3), QRect(12 * i, 6 * i, 96, 54)) << i;

    auto solid = [](const QColor& colour) {
        QImage image(192, 108, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    };
    const QImage picture = MyCollectionView::dragImage({solid(Qt::red), solid(Qt::green), solid(Qt::blue)});
    ASSERT_EQ(picture.size(), QSize(120, 66));
    EXPECT_EQ(picture.pixelColor(5, 3), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(15, 8), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(30, 20), QColor(Qt::blue)) << "later ones on top";
    EXPECT_EQ(picture.pixelColor(115, 3).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(2, 63).alpha(), 0);

    std::unique_ptr<QMimeData> mime(MyCollectionView::dragData({"/a b/one.mov", "/two.mp4"}));
    EXPECT_EQ(mime->urls(),
              (QList<QUrl>{QUrl::fromLocalFile("/a b/one.mov"), QUrl::fromLocalFile("/two.mp4")}));
    EXPECT_TRUE(mime->hasFormat("text/uri-list"));
}

TEST(GridCells, SizeBetweenTheSmallestAndTheLargest) {
    const std::pair<int, QSize> cases[] = {
        {100, {144, 121}}, {144, {144, 121}}, {200, {200, 168}}, {288, {144, 121}}, {300, {150, 126}},
        {400, {200, 168}}, {600, {150, 126}}, {287, {287, 241}}, {0, {144, 121}},
    };
    for (auto [width, size] : cases)
        EXPECT_EQ(MediaItemView::cellSize(width), size) << width;
}

TEST(OutlineDrops, LinkForFoldersOnlyOrNoFiles) {
    test::MediaTree tree;
    const QString folder = tree.dir("Folder");
    const QString file = tree.file("clip.mov");
    const QString linked = tree.link(folder, "linked");
    struct Case {
        QList<QUrl> urls;
        Qt::DropAction answer;
        int folders;
    };
    const Case cases[] = {
        {{}, Qt::LinkAction, 0},
        {{QUrl("http://example.com/x")}, Qt::LinkAction, 0},
        {{QUrl::fromLocalFile(folder)}, Qt::LinkAction, 1},
        {{QUrl::fromLocalFile(folder), QUrl::fromLocalFile(linked)}, Qt::LinkAction, 2},
        {{QUrl::fromLocalFile(file)}, Qt::IgnoreAction, 0},
        {{QUrl::fromLocalFile(folder), QUrl::fromLocalFile(file)}, Qt::IgnoreAction, 1},
        {{QUrl::fromLocalFile(tree.path("gone"))}, Qt::IgnoreAction, 0},
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        EXPECT_EQ(MediaOutlineView::dragOperation(&data), c.answer) << c.urls.size();
        EXPECT_EQ(MediaOutlineView::droppedFolders(&data).size(), c.folders) << c.urls.size();
    }
    QMimeData text;
    text.setText("just text");
    EXPECT_EQ(MediaOutlineView::dragOperation(&text), Qt::LinkAction);
}

TEST(OutlineMenu, OnlyARemovableRootHasOne) {
    test::application();
    MediaFolder removable(nullptr);
    removable.setName("Holiday");
    removable.bCanRemove = true;
    std::unique_ptr<QMenu> menu = MediaOutlineView::menuFor(&removable, 4);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Testing");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Remove Folder 'Holiday'");
    EXPECT_TRUE(menu->actions()[0]->shortcut().isEmpty());
    MediaFolder fixed(nullptr);
    fixed.setName("Movies");
    EXPECT_FALSE(MediaOutlineView::menuFor(&fixed, 2));
    EXPECT_FALSE(MediaOutlineView::menuFor(nullptr, 0));
}

// ---- The panel offscreen -------------------------------------------------------------------------

// The events a real double click brings: press, release, the second press as a double click,
// release. QTest::mouseDClick on a widget sends the double-click event alone.
void doubleClick(QWidget* target, const QPoint& point) {
    QTest::mousePress(target, Qt::LeftButton, {}, point);
    QTest::mouseRelease(target, Qt::LeftButton, {}, point);
    QTest::mouseDClick(target, Qt::LeftButton, {}, point);
    QTest::mouseRelease(target, Qt::LeftButton, {}, point);
}

class BrowserPanel : public ::testing::Test {
protected:
    BrowserPanel() : settings(tree.path("settings.ini")) {
        roots.moviesFolder = tree.dir("Movies");
        roots.iTunesLibraryFile = tree.path("none.xml");
        for (const char* name : {"a.mov", "b.mov", "c.mov", "d.mov"})
            tree.file(QString("Movies/") + name);
        view = std::make_unique<MediaBrowserView>(roots, settings, test::FakePropertySource::factory(state));
        view->resize(600, 500);
        view->show();
        doubleClicks = NotificationCenter::defaultCenter().addObserver(
            notifications::kBrowserItemDoubleClick, nullptr,
            [this](const Notification& n) { senders << n.sender; });
    }
    void listMovies() {
        MediaOutlineModel* outline = view->controller().outlineModel();
        view->outline()->selectionModel()->select(outline->indexOfRoot(kMoviesRow),
                                                  QItemSelectionModel::ClearAndSelect);
        view->controller().step();
        view->controller().step();
        QCoreApplication::processEvents();
    }
    QPoint cellCentre(QAbstractItemView* itemView, int row) {
        auto* grid = qobject_cast<QListView*>(itemView);
        const int column = grid ? grid->modelColumn() : MediaItemModel::NameColumn;
        return itemView->visualRect(view->controller().itemModel()->index(row, column)).center();
    }

    struct ApplicationFirst {
        ApplicationFirst() { test::application(); }
    } applicationFirst;
    test::MediaTree tree;
    Settings settings;
    BrowserRoots roots;
    std::shared_ptr<test::FakeSourceState> state = std::make_shared<test::FakeSourceState>();
    std::unique_ptr<MediaBrowserView> view;
    NotificationCenter::Token doubleClicks;
    QList<const void*> senders;
};

TEST_F(BrowserPanel, ListDoubleClickPostsOnceWithTheBrowserView) {
    listMovies();
    view->setSelectedTab(MediaBrowserView::ListTab);
    BrowserTableView* list = view->list();
    ASSERT_EQ(list->model()->rowCount(), 4);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(list, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(list, 3));
    EXPECT_EQ(view->selectedItems(), (QStringList{tree.path("Movies/b.mov"), tree.path("Movies/d.mov")}));

    doubleClick(list->viewport(), cellCentre(list, 3));
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders[0], static_cast<const void*>(view.get()));
    EXPECT_EQ(view->selectedItems().size(), 1) << "the first press of the double click selected its row";

    // Nested deeper, the nearest enclosing browser view is the sender; without one, the top.
    QWidget window;
    auto* inner = new QWidget(&window);
    auto* table = new BrowserTableView(inner);
    EXPECT_EQ(MediaBrowserView::enclosingBrowserView(table), &window);
    EXPECT_EQ(MediaBrowserView::enclosingBrowserView(list), view.get());
}

TEST_F(BrowserPanel, GridReleaseSelectsAndDoubleClickOnEmptySpacePosts) {
    listMovies();
    MyCollectionView* grid = view->grid();
    ASSERT_EQ(view->selectedTab(), MediaBrowserView::GridTab);
    ASSERT_TRUE(grid->isVisible());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0));
    EXPECT_TRUE(grid->bDrag);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(grid, 2));
    EXPECT_EQ(view->selectedItems(), (QStringList{tree.path("Movies/a.mov"), tree.path("Movies/c.mov")}));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(grid, 1));
    EXPECT_EQ(view->selectedItems(), QStringList{tree.path("Movies/b.mov")});
    EXPECT_EQ(view->list()->selectionModel(), grid->selectionModel());

    // A press lands on an item: nothing changes until the release.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 3));
    EXPECT_EQ(view->selectedItems(), QStringList{tree.path("Movies/b.mov")});
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 3));
    EXPECT_EQ(view->selectedItems(), QStringList{tree.path("Movies/d.mov")});

    const QPoint empty(grid->viewport()->width() - 5, grid->viewport()->height() - 5);
    ASSERT_FALSE(grid->indexAt(empty).isValid());
    doubleClick(grid->viewport(), empty);
    EXPECT_FALSE(grid->bDrag);
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders[0], static_cast<const void*>(view.get()));
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::ToolTipRole).toString(), "a.mov");
}

TEST_F(BrowserPanel, FoldersDroppedOnTheOutlineBecomeRemovableLibraries) {
    const QString holiday = tree.dir("Holiday");
    const QString file = tree.file("notes.txt");
    MediaOutlineView* outline = view->outline();
    MediaOutlineModel* model = view->controller().outlineModel();
    ASSERT_EQ(model->rowCount(), 3);
    const QPoint point(20, 10);

    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(outline->viewport(), &enter);
        const bool entered = enter.isAccepted() && enter.dropAction() == Qt::LinkAction;
        QDropEvent dropped(point, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(outline->viewport(), &dropped);
        return entered && dropped.isAccepted();
    };
    EXPECT_FALSE(drop({QUrl::fromLocalFile(holiday), QUrl::fromLocalFile(file)}))
        << "a non-folder spoils the drop";
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(drop({QUrl::fromLocalFile(holiday)}));
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->indexOfRoot(3).data().toString(), "Holiday");
    EXPECT_TRUE(model->folderAt(model->indexOfRoot(3))->canRemove());
    EXPECT_EQ(settings.objectForKey(settings::kMediaBrowserFolders).toList(), QVariantList{holiday});

    // Its row offers the menu; the Movies row none.
    EXPECT_FALSE(outline->menuForEvent(outline->visualRect(model->indexOfRoot(kMoviesRow)).center()));
    std::unique_ptr<QMenu> menu = outline->menuForEvent(outline->visualRect(model->indexOfRoot(3)).center());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions()[0]->text(), "Remove Folder 'Holiday'");
    menu->actions()[0]->trigger();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(settings.objectForKey(settings::kMediaBrowserFolders).toList().isEmpty());
}

TEST_F(BrowserPanel, GridPicturesShowOnlyOnTheItemTheyWereMadeFor) {
    MediaImageView images(test::FakePropertySource::factory(state));
    auto item = [&](const QString& name) {
        auto made = std::make_shared<MediaItem>(nullptr);
        made->setLocation(tree.file("Pictures/" + name));
        return made;
    };
    const MediaItemPtr old = item("old.mov");
    const MediaItemPtr fresh = item("fresh.mov");
    state->holdFrames = true;
    images.setObjectValue(old);
    ASSERT_TRUE(state->waitHeld(1));
    images.clear(); // another folder
    images.setObjectValue(fresh);
    state->release();
    ASSERT_TRUE(images.waitForPool(10000));
    ASSERT_TRUE(test::processEventsUntil([&] { return !images.image(fresh.get()).isNull(); }));
    EXPECT_TRUE(images.image(old.get()).isNull()) << "the slow old picture never shows";
    EXPECT_EQ(images.image(fresh.get()).size(), QSize(192, 108));

    // Asked again: only the latest request's picture may show.
    QFile::remove(fresh->location());
    images.setObjectValue(fresh);
    EXPECT_TRUE(images.image(fresh.get()).isNull()) << "cleared when shown again";
    ASSERT_TRUE(test::processEventsUntil([&] { return !images.image(fresh.get()).isNull(); }));
    EXPECT_EQ(images.image(fresh.get()), BrowserImages::named("missing-file.png"))
        << "a file gone since listing";
}

TEST_F(BrowserPanel, GoingAwayWithPicturesAndPropertiesHeldIsPrompt) {
    state->hold = true;
    state->holdFrames = true;
    listMovies();
    ASSERT_TRUE(state->waitHeld(1));
    view.reset(); // cancels and joins; a hang fails the test's time limit
    EXPECT_GT(state->cancels, 0);
}

TEST_F(BrowserPanel, PanelPartsAndEnabling) {
    EXPECT_EQ(view->mainView()->size(), view->size());
    view->resize(700, 520);
    EXPECT_EQ(view->mainView()->size(), QSize(700, 520)) << "the panel follows the view's size";
    EXPECT_TRUE(view->videoButton()->isChecked()) << "the movie filter is on";
    view->videoButton()->click();
    EXPECT_TRUE(view->videoButton()->isChecked()) << "the filter buttons change nothing";
    view->setEnabled(false);
    EXPECT_FALSE(view->outline()->isEnabled());
    EXPECT_FALSE(view->videoButton()->isEnabled());
    EXPECT_EQ(view->grid()->selectionMode(), QAbstractItemView::NoSelection);
    view->setEnabled(true);
    EXPECT_TRUE(view->list()->isEnabled());
    EXPECT_EQ(view->list()->model()->columnCount(), 3) << "icon, name, duration";
}

} // namespace
