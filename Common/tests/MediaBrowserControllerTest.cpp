#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeView>

#include "ConverterPropertySource.h"
#include "FakePropertySource.h"
#include "ImageAndTextCell.h"
#include "LogCapture.h"
#include "MediaBrowserController.h"
#include "MediaFixtures.h"
#include "MediaItemModel.h"
#include "MediaLibraryFolder.h"
#include "MediaOutlineModel.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Settings.h"

namespace {

using test::namesOf;

// Library rows of the outline.
constexpr int kITunesRow = 0;
constexpr int kIMovieRow = 1;
constexpr int kMoviesRow = 2;

class BrowserController : public ::testing::Test {
protected:
    BrowserController() : settings(tree.path("settings.ini")) {
        roots.moviesFolder = tree.dir("Movies");
        roots.iTunesLibraryFile = tree.path("Music/iTunes/iTunes Music Library.xml");
    }
    void makeMovies(const QString& folder, int count, const QString& prefix) {
        for (int i = 0; i < count; ++i)
            tree.file(QString("%1/%2%3.mov").arg(folder, prefix).arg(i, 2, 10, QChar('0')));
    }
    void build(const BrowserPropertySourceFactory& sources = {}) {
        controller = std::make_unique<MediaBrowserController>(
            roots, settings, sources ? sources : test::FakePropertySource::factory(state));
        controller->setViews(&outline, &list, &grid, &video, &audio, &image);
    }
    void selectRow(const QModelIndex& index) {
        outline.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
    QModelIndex child(const QModelIndex& parent, const QString& name) {
        MediaOutlineModel* model = controller->outlineModel();
        for (int i = 0; i < model->rowCount(parent); ++i)
            if (model->index(i, 0, parent).data().toString() == name) return model->index(i, 0, parent);
        return {};
    }
    int shown() const { return int(controller->itemArray().size()); }

    struct ApplicationFirst {
        ApplicationFirst() { test::application(); } // before any widget member
    } applicationFirst;
    test::MediaTree tree;
    Settings settings;
    BrowserRoots roots;
    std::shared_ptr<test::FakeSourceState> state = std::make_shared<test::FakeSourceState>();
    QTreeView outline;
    QTableView list;
    QListView grid;
    QPushButton video, audio, image;
    std::unique_ptr<MediaBrowserController> controller;
};

TEST_F(BrowserController, TheFeederEmptiesThenShowsFifteenAStep) {
    makeMovies("Movies", 40, "a");
    makeMovies("Movies/B", 20, "b");
    build();
    EXPECT_FALSE(controller->feederStarted());
    EXPECT_EQ(controller->typeFilter(), MediaTypeMovies);
    EXPECT_EQ(list.model(), controller->itemModel());
    EXPECT_EQ(list.selectionModel(), grid.selectionModel()) << "one selection for list and grid";

    const QModelIndex movies = controller->outlineModel()->indexOfRoot(kMoviesRow);
    selectRow(movies);
    EXPECT_TRUE(controller->feederStarted());
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i) {
        controller->step();
        counts.push_back(shown());
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 15, 30, 40, 40, 40}));
    EXPECT_EQ(controller->itemArray().front()->name(), "a00.mov");
    EXPECT_EQ(controller->itemArray().back()->name(), "a39.mov");

    // Another folder mid-way: the next step empties the views and starts it from its first item.
    outline.selectionModel()->clear();
    selectRow(movies);
    controller->step();
    controller->step();
    ASSERT_EQ(shown(), 15);
    selectRow(child(movies, "B"));
    counts.clear();
    for (int i = 0; i < 4; ++i) {
        controller->step();
        counts.push_back(shown());
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 15, 20, 20}));
    for (const MediaItemPtr& item : controller->itemArray())
        EXPECT_TRUE(item->name().startsWith('b')) << "nothing of the old folder shows";

    // No selected row leaves what is shown; the iTunes root lists nothing.
    outline.selectionModel()->clear();
    controller->step();
    EXPECT_EQ(shown(), 20);
    selectRow(controller->outlineModel()->indexOfRoot(kITunesRow));
    controller->step();
    controller->step();
    EXPECT_EQ(shown(), 0);
}

TEST_F(BrowserController, SelectionIsMirroredAndAnsweredInAscendingOrder) {
    makeMovies("Movies", 5, "m");
    tree.file("Movies/notes.txt");
    build();
    selectRow(controller->outlineModel()->indexOfRoot(kMoviesRow));
    controller->step();
    controller->step();
    ASSERT_EQ(shown(), 5);

    QItemSelectionModel* selection = controller->itemSelection();
    selection->select(controller->itemModel()->index(3, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(controller->itemModel()->index(1, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(controller->selectedItems(),
              (QStringList{tree.path("Movies/m01.mov"), tree.path("Movies/m03.mov")}));
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 2) << "the grid shows the list's selection";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(controller->itemAtIndex(i)->bSelected(), i == 1 || i == 3) << i;

    // A file gone since listing is still named: the document reports it.
    QFile::remove(tree.path("Movies/m03.mov"));
    EXPECT_EQ(controller->selectedItems().size(), 2);

    // A new listing clears the selection: another folder's files are never named.
    selectRow(controller->outlineModel()->indexOfRoot(kIMovieRow));
    controller->step();
    EXPECT_TRUE(controller->selectedItems().isEmpty());
    EXPECT_FALSE(controller->itemAtIndex(0));
    EXPECT_FALSE(controller->getLibrary(7));
    EXPECT_EQ(controller->getLibrary(kMoviesRow)->rootItem()->name(), "Movies");
}

TEST_F(BrowserController, FinishedPropertiesRedrawOnlyListedItems) {
    makeMovies("Movies", 3, "m");
    build();
    selectRow(controller->outlineModel()->indexOfRoot(kMoviesRow));
    controller->step();
    controller->step();
    // Let the workers finish, so their notices do not count below.
    ASSERT_TRUE(test::processEventsUntil([&] {
        for (const MediaItemPtr& item : controller->itemArray())
            if (item->icon().isNull()) return false;
        return true;
    }));
    QSignalSpy changed(controller->itemModel(), &QAbstractItemModel::dataChanged);
    const MediaItemPtr listed = controller->itemAtIndex(2);
    NotificationCenter::defaultCenter().post(notifications::kBrowserPropertyFinished, listed.get());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().column(), MediaItemModel::ColumnCount - 1);
    MediaItem stranger(nullptr);
    NotificationCenter::defaultCenter().post(notifications::kBrowserPropertyFinished, &stranger);
    EXPECT_EQ(changed.size(), 1) << "an item not listed changes nothing";
    EXPECT_EQ(controller->itemModel()->index(2, 0).data(MediaItemModel::IconRole).value<QImage>(),
              listed->icon());
}

TEST_F(BrowserController, DragsCarryTheFilesStillThereInOrder) {
    makeMovies("Movies", 3, "m");
    build();
    selectRow(controller->outlineModel()->indexOfRoot(kMoviesRow));
    controller->step();
    controller->step();
    MediaItemModel* model = controller->itemModel();

    test::LogCapture log;
    std::unique_ptr<QMimeData> mime(
        model->mimeData({model->index(2, 1), model->index(0, 1), model->index(2, 0)}));
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->urls(), (QList<QUrl>{QUrl::fromLocalFile(tree.path("Movies/m00.mov")),
                                         QUrl::fromLocalFile(tree.path("Movies/m02.mov"))}));
    EXPECT_TRUE(mime->hasFormat("text/uri-list"));
    EXPECT_TRUE(log.contains("Dragging - " + tree.path("Movies/m00.mov")));
    EXPECT_TRUE(log.contains("Dragging - file://" + tree.path("Movies/m00.mov")));

    QFile::remove(tree.path("Movies/m00.mov"));
    mime.reset(model->mimeData({model->index(0, 0), model->index(1, 0)}));
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(tree.path("Movies/m01.mov"))});
    QFile::remove(tree.path("Movies/m01.mov"));
    EXPECT_EQ(model->mimeData({model->index(0, 0), model->index(1, 0)}), nullptr) << "no file left: no drag";
    EXPECT_TRUE(list.dragEnabled());
}

TEST_F(BrowserController, UserFoldersAddARowAndRemovingEmptiesTheViews) {
    const QString holiday = tree.dir("Holiday");
    makeMovies("Holiday", 2, "h");
    build();
    MediaOutlineModel* model = controller->outlineModel();
    ASSERT_EQ(model->rowCount(), 3);
    selectRow(model->indexOfRoot(kMoviesRow));

    controller->addMediaFolder(QUrl::fromLocalFile(holiday));
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->indexOfRoot(3).data().toString(), "Holiday");
    EXPECT_EQ(outline.selectionModel()->selectedRows().value(0), model->indexOfRoot(kMoviesRow))
        << "selection stays";

    selectRow(model->indexOfRoot(3));
    controller->step();
    controller->step();
    EXPECT_EQ(shown(), 2);
    controller->removeMediaFolder(QUrl::fromLocalFile(holiday));
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(outline.selectionModel()->selectedRows().isEmpty());
    controller->step();
    EXPECT_EQ(shown(), 0) << "the next step empties the views";
    EXPECT_TRUE(settings.objectForKey(settings::kMediaBrowserFolders).toList().isEmpty());
}

TEST_F(BrowserController, EnablingFilteringAndAFolderGoneSinceStart) {
    makeMovies("Movies/Old", 2, "o");
    build();
    const QModelIndex movies = controller->outlineModel()->indexOfRoot(kMoviesRow);
    const QModelIndex old = child(movies, "Old");
    ASSERT_TRUE(old.isValid());
    QDir(tree.path("Movies/Old")).removeRecursively();
    selectRow(old);
    controller->step();
    controller->step();
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(child(movies, "Old").isValid()) << "its row stays";

    controller->setEnabled(false);
    EXPECT_FALSE(outline.isEnabled());
    EXPECT_FALSE(list.isEnabled());
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_FALSE(video.isEnabled() || audio.isEnabled() || image.isEnabled());
    controller->setEnabled(true);
    EXPECT_TRUE(outline.isEnabled() && list.isEnabled() && video.isEnabled());
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ExtendedSelection);

    const int rows = controller->outlineModel()->rowCount(movies);
    video.click();
    audio.click();
    EXPECT_EQ(controller->typeFilter(), MediaTypeMovies);
    EXPECT_EQ(controller->outlineModel()->rowCount(movies), rows);
}

// A library whose second folder is not loaded: the outline shows the placeholder under it.
class LazyLibrary : public MediaLibrary {
public:
    LazyLibrary() {
        root = std::make_shared<MediaFolder>(this);
        root->setName("Lazy");
        root->setType(MediaTypeMovies);
        root->bChildrenLoaded = true;
        for (const char* name : {"Loaded", "Later", "Music only"}) {
            auto folder = std::make_shared<MediaFolder>(this);
            folder->setName(name);
            folder->setType(QString(name) == "Music only" ? MediaTypeMusic : MediaTypeMovies);
            folder->bChildrenLoaded = QString(name) != "Later";
            root->folders.push_back(folder);
        }
    }
};

TEST_F(BrowserController, OutlineModelPassesTheModelTesterWithPlaceholders) {
    makeMovies("Movies/A/B", 1, "x");
    tree.dir("Movies/C");
    build();
    controller->libraries().append(std::make_unique<LazyLibrary>());
    MediaOutlineModel* model = controller->outlineModel();
    model->libraryAppended();

    test::LogCapture log;
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    outline.expandAll();
    EXPECT_FALSE(log.contains("FAIL")) << log.lines().join('\n').toStdString();

    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "name");
    const QModelIndex lazy = model->indexOfRoot(3);
    EXPECT_EQ(model->rowCount(lazy), 2) << "the music-only folder is filtered out";
    const QModelIndex later = model->index(1, 0, lazy);
    EXPECT_EQ(later.data().toString(), "Later");
    EXPECT_TRUE(model->hasChildren(later));
    EXPECT_EQ(model->rowCount(later), 1);
    const QModelIndex placeholder = model->index(0, 0, later);
    EXPECT_EQ(placeholder.data().toString(), "Loading...");
    EXPECT_EQ(model->index(0, 0, later), placeholder) << "one placeholder per folder, so indexes stay valid";
    EXPECT_EQ(model->parent(placeholder), later);
    EXPECT_FALSE(model->hasChildren(placeholder));

    const QModelIndex movies = model->indexOfRoot(kMoviesRow);
    EXPECT_FALSE(model->setData(movies, "Renamed"));
    EXPECT_EQ(movies.data().toString(), "Movies");
    EXPECT_EQ(movies.data(Qt::FontRole).value<QFont>().pixelSize(), 12);
    EXPECT_EQ(movies.data(Qt::DecorationRole).typeId(), QMetaType::QImage);
    EXPECT_FALSE(model->hasChildren(child(movies, "C"))) << "a loaded folder without subfolders";
    EXPECT_TRUE(dynamic_cast<ImageAndTextCell*>(outline.itemDelegate()));
}

TEST_F(BrowserController, TheWholePathWithRealWorkers) {
    for (const QString& name : {QString("one.mp4"), QString("two.mp4")}) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25",
                      "-t", "1", "-pix_fmt", "yuv420p", "-y", tree.path("Movies/" + name)});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    }
    tree.file("Movies/readme.txt");
    build(ConverterPropertySource::factory());
    selectRow(controller->outlineModel()->indexOfRoot(kMoviesRow));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            if (shown() != 2) return false;
            for (const MediaItemPtr& item : controller->itemArray())
                if (item->duration() == 0 || item->icon().isNull()) return false;
            return true;
        },
        30000));
    EXPECT_EQ(namesOf(controller->itemArray()), (QStringList{"one.mp4", "two.mp4"}));
    EXPECT_NEAR(controller->itemAtIndex(0)->duration(), 1.0, 0.2);
    EXPECT_EQ(controller->itemModel()->index(0, MediaItemModel::DurationColumn).data().toString(),
              "1 seconds");
    controller.reset(); // goes with its workers
}

} // namespace
