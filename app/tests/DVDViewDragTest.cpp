#include <gtest/gtest.h>

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include <memory>
#include <optional>

#include "AlertService.h"
#include "CanvasTestSupport.h"
#include "DVDMovieView.h"
#include "DVDView.h"
#include "InsertView.h"
#include "MenuTemplateMulti.h"
#include "NotificationNames.h"
#include "ViewTestSupport.h"

#include "../../Common/tests/LogCapture.h"
#include "../../Common/tests/TestApplication.h"

namespace {

class FakeAlerts : public AlertService {
public:
    FakeAlerts() { AlertService::setCurrent(this); }
    ~FakeAlerts() override { AlertService::setCurrent(nullptr); }
    void show(QWidget*, const Alert& alert, Answer answer) override {
        shown.push_back(alert);
        if (answer) answer(0);
    }
    std::vector<Alert> shown;
};

// Answers the canvas as the document will: each accepted movie gets a tile at the drop position
// (audio becomes the soundtrack, no tile), a move reorders the tiles.
class DocumentSpy {
public:
    explicit DocumentSpy(DVDView& canvas)
        : addedToken(NotificationCenter::defaultCenter().addObserver(
              notifications::kFilesAdded, canvas.notificationSender(),
              [this, &canvas](const Notification& n) {
                  added.push_back(n);
                  int at = n.userInfo.value(notifications::kIndexKey).toInt();
                  for (const QVariant& url : n.userInfo.value(notifications::kFilesKey).toList())
                      if (!DVDView::isAudio(url.toUrl())) canvas.insertMovieAt(at++);
              })),
          movedToken(NotificationCenter::defaultCenter().addObserver(
              notifications::kFilesMoved, canvas.notificationSender(),
              [this, &canvas](const Notification& n) {
                  moved.push_back(n);
                  std::vector<int> indexes;
                  for (const QVariant& index : n.userInfo.value(notifications::kFilesKey).toList())
                      indexes.push_back(index.toInt());
                  canvas.moveMovies(indexes, n.userInfo.value(notifications::kIndexKey).toInt());
              })) {}

    std::vector<Notification> added, moved;

private:
    NotificationCenter::Token addedToken, movedToken;
};

std::unique_ptr<QMimeData> mimeWith(const QStringList& files, const QStringList& urls = {},
                                    const QString& text = QString()) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> all;
    for (const QString& file : files)
        all << QUrl::fromLocalFile(file);
    for (const QString& url : urls)
        all << QUrl(url);
    if (!all.isEmpty()) data->setUrls(all);
    if (!text.isNull()) data->setText(text);
    return data;
}

// What the canvas answered to one drag event.
struct Answer {
    bool accepted;
    Qt::DropAction action;
};

constexpr Qt::DropActions kOffered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

Answer sendEnter(QWidget* canvas, const QMimeData* data, QPoint at) {
    QDragEnterEvent event(at, kOffered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
    return {event.isAccepted(), event.dropAction()};
}

Answer sendMove(QWidget* canvas, const QMimeData* data, QPoint at) {
    QDragMoveEvent event(at, kOffered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
    return {event.isAccepted(), event.dropAction()};
}

Answer sendDrop(QWidget* canvas, const QMimeData* data, QPoint at) {
    QDropEvent event(at, kOffered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
    return {event.isAccepted(), event.dropAction()};
}

void sendLeave(QWidget* canvas) {
    QDragLeaveEvent event;
    QApplication::sendEvent(canvas, &event);
}

QStringList urlList(const Notification& n) {
    QStringList out;
    for (const QVariant& url : n.userInfo.value(notifications::kFilesKey).toList())
        out << url.toUrl().toString();
    return out;
}

QVariantList ints(std::initializer_list<int> values) {
    QVariantList out;
    for (int v : values)
        out << v;
    return out;
}

class CanvasDrag : public test::CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        spy = std::make_unique<DocumentSpy>(*canvas);
    }
    void TearDown() override {
        spy.reset();
        CanvasTest::TearDown();
    }

    // A widget point just inside the left edge of tile i's target, half way up: drops before it.
    QPoint before(int i) const {
        const QRect r = canvas->targetGeometry(i);
        return {r.left() + 2, r.center().y()};
    }
    // A point below every row: drops at the end.
    QPoint belowAll() const { return {5, canvas->height() - 2}; }
    bool dropCellSet() const { return menu->getInsertPoint() != Point{}; }

    std::unique_ptr<DocumentSpy> spy;
};

} // namespace

TEST(CanvasDropRow, ChoosesTheRowByBottomEdgeAndTheSlotByCentres) {
    // Three rows, y up: two tiles at y 300, two at 150, one centred at 0.
    const std::vector<Rect> tiles{
        {0, 300, 100, 80}, {200, 300, 100, 80}, {0, 150, 100, 80}, {200, 150, 100, 80}, {100, 0, 100, 80}};
    struct Case {
        Point p;
        DVDView::DropPosition expected;
    };
    const Case cases[] = {
        {{10, 350}, {0, 0, 0}},    // left of the first centre
        {{100, 350}, {1, 0, 1}},   // between the centres of row 0
        {{400, 350}, {2, 0, 2}},   // right of every centre of row 0: after its last tile
        {{400, 300}, {2, 0, 2}},   // on the bottom edge counts as in the row
        {{10, 299}, {2, 1, 0}},    // just below row 0
        {{260, 200}, {4, 1, 2}},   // right of row 1's centres
        {{140, 10}, {4, 2, 0}},    // last row, left of its centre
        {{400, 10}, {5, 2, 1}},    // right of it: the end
        {{10, -50}, {5, 2, 1}},    // below every row: the tile count
        {{-500, 1000}, {0, 0, 0}}, // above the page
    };
    for (const Case& c : cases)
        EXPECT_EQ(DVDView::getDropRow(tiles, c.p), c.expected) << c.p.x << "," << c.p.y;

    EXPECT_EQ(DVDView::getDropRow({}, {10, 10}), (DVDView::DropPosition{0, -1, -1})) << "no tiles";
    EXPECT_EQ(DVDView::getDropRow({{0, 0, 100, 100}}, {90, 50}), (DVDView::DropPosition{1, 0, 1}));
}

TEST(CanvasPasteboard, KindsUrlsAndTheDragPicture) {
    test::application();
    const auto data = mimeWith({"/movies/a b.mov"}, {"http://example.com/p.png"}, "one\ntwo");
    EXPECT_EQ(DVDView::fileNames(data.get()), QStringList{"/movies/a b.mov"});
    EXPECT_EQ(DVDView::urlStrings(data.get()), QStringList{"http://example.com/p.png"});
    EXPECT_EQ(DVDView::strings(data.get()), (QStringList{"one", "two"}));
    EXPECT_TRUE(DVDView::fileNames(nullptr).isEmpty());
    const QMimeData empty;
    EXPECT_TRUE(DVDView::strings(&empty).isEmpty());

    const QImage one = DVDView::dragPicture({test::solidImage(320, 180, Qt::red)});
    EXPECT_EQ(one.size(), QSize(96, 54));
    const QImage two = DVDView::dragPicture({test::solidImage(320, 180, Qt::red), QImage()});
    EXPECT_EQ(two.size(), QSize(108, 60));
    EXPECT_EQ(two.pixelColor(2, 2), QColor(Qt::red)) << "the first at the top left";
    EXPECT_EQ(two.pixelColor(105, 57), QColor(Qt::black))
        << "a loading tile is a black plate, 12 right, 6 down";
    EXPECT_EQ(two.pixelColor(100, 2).alpha(), 0) << "around the fan it is clear";
    EXPECT_EQ(two.pixelColor(5, 57).alpha(), 0);
    EXPECT_EQ(DVDView::dragPicture(std::vector<QImage>(5)).size(), QSize(144, 78));
}

TEST_F(CanvasDrag, DroppedFilesArePostedAtTheDropPositionWithAGapWhileDragging) {
    withTiles(3);
    const auto data = mimeWith({"/m/a.mov", "/m/notes.doc", "/m/tune.aif", "/m/b.MKV", "/m/song.mp3"});
    EXPECT_EQ(sendEnter(canvas.get(), data.get(), before(1)).action, Qt::CopyAction);

    const QRect before1 = canvas->tile(1)->geometry();
    const Answer moving = sendMove(canvas.get(), data.get(), before(1));
    EXPECT_TRUE(moving.accepted);
    EXPECT_EQ(moving.action, Qt::CopyAction);
    EXPECT_TRUE(dropCellSet());
    EXPECT_FALSE(canvas->insertMarker()->isHidden()) << "the marker shows where";
    EXPECT_GT(canvas->tile(1)->geometry().x(), before1.x()) << "the gap opens";

    const Answer dropped = sendDrop(canvas.get(), data.get(), before(1));
    EXPECT_TRUE(dropped.accepted);
    ASSERT_EQ(spy->added.size(), 1u);
    const Notification& n = spy->added[0];
    EXPECT_EQ(n.sender, static_cast<const void*>(canvas.get()));
    EXPECT_EQ(urlList(n), (QStringList{"file:///m/a.mov", "file:///m/b.MKV", "file:///m/song.mp3"}))
        << "in order, refused names left out silently";
    EXPECT_EQ(n.userInfo.value(notifications::kIndexKey), QVariant(1));
    EXPECT_EQ(titles(), (QStringList{"m0", "", "", "m1", "m2"})) << "the document put the movies there";
    EXPECT_FALSE(dropCellSet());
    EXPECT_TRUE(canvas->insertMarker()->isHidden());
    for (int i = 0; i < canvas->movieCount(); ++i)
        EXPECT_EQ(canvas->tile(i)->geometry(), canvas->targetGeometry(i)) << i;
}

TEST_F(CanvasDrag, LeavingClosesTheGap) {
    withTiles(4);
    std::vector<QRect> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back(canvas->tile(i)->geometry());
    const auto data = mimeWith({"/m/a.mp4"});
    sendEnter(canvas.get(), data.get(), before(1));
    sendMove(canvas.get(), data.get(), before(1));
    ASSERT_TRUE(dropCellSet());
    sendMove(canvas.get(), data.get(), belowAll());
    EXPECT_TRUE(dropCellSet()) << "a new cell at the end";
    sendLeave(canvas.get());
    EXPECT_FALSE(dropCellSet());
    EXPECT_TRUE(canvas->insertMarker()->isHidden());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(canvas->tile(i)->geometry(), cells[size_t(i)]) << i;
}

TEST_F(CanvasDrag, EdgeCasesOfDragsFromOutside) {
    struct Case {
        const char* what;
        int tiles;
        QStringList files, urls;
        QString text;
        bool enabled;
        bool entered;                      // the enter and every move are accepted
        bool marker;                       // a move opens a drop cell
        std::optional<QStringList> posted; // "FilesAdded" on the drop, with these URLs
        const char* alert;                 // or this alert
    };
    const QString nul = QString(QChar(0));
    const Case cases[] = {
        {"16 tiles, movie and audio", 16, {"/m/a.mov", "/m/s.mp3"}, {}, {}, true, false, false, {}, nullptr},
        {"16 tiles, audio alone",
         16,
         {"/m/s.mp3", "/m/t.wav"},
         {},
         {},
         true,
         true,
         false,
         QStringList{"file:///m/s.mp3", "file:///m/t.wav"},
         nullptr},
        {"movie and photo",
         2,
         {"/m/a.mov", "/m/p.png"},
         {},
         {},
         true,
         true,
         true,
         {},
         DVDView::kPhotoAlertTitle},
        {"photo alone", 2, {"/m/p.JPG"}, {}, {}, true, true, false, {}, DVDView::kPhotoAlertTitle},
        {"gif, a photo that passes",
         2,
         {"/m/g.gif"},
         {},
         {},
         true,
         true,
         true,
         {},
         DVDView::kPhotoAlertTitle},
        {"movie and disk image",
         2,
         {"/m/a.mov", "/m/d.iso"},
         {},
         {},
         true,
         true,
         true,
         {},
         DVDView::kDiskImageAlertTitle},
        {"aif", 2, {"/m/t.aif"}, {}, {}, true, false, false, {}, nullptr},
        {"aiff", 2, {"/m/t.aiff"}, {}, {}, true, true, false, QStringList{"file:///m/t.aiff"}, nullptr},
        {"URL strings naming a photo",
         2,
         {},
         {"http://example.com/p.png"},
         {},
         true,
         true,
         false,
         QStringList{},
         nullptr},
        {"URL strings naming a movie",
         2,
         {},
         {"http://example.com/a.mov"},
         {},
         true,
         false,
         false,
         {},
         nullptr},
        {"strings of another canvas", 2, {}, {}, "m0\nm1", true, false, false, {}, nullptr},
        {"a name ending in NUL",
         2,
         {"/m/a.mov" + nul},
         {},
         {},
         true,
         true,
         true,
         QStringList{"file:///m/a.mov"},
         nullptr},
        {"nothing", 2, {}, {}, {}, true, false, false, {}, nullptr},
        {"disabled", 2, {"/m/a.mov"}, {}, {}, false, false, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->removeAllMovies();
        withTiles(c.tiles);
        canvas->setEnabled(c.enabled);
        spy->added.clear();
        FakeAlerts alerts;
        const auto data = mimeWith(c.files, c.urls, c.text);

        const Answer entered = sendEnter(canvas.get(), data.get(), before(1));
        EXPECT_EQ(entered.accepted, c.entered);
        for (const QPoint at : {before(0), before(1), belowAll()}) {
            const Answer moved = sendMove(canvas.get(), data.get(), at);
            EXPECT_EQ(moved.accepted, c.entered);
            if (moved.accepted) {
                EXPECT_EQ(moved.action, Qt::CopyAction);
            }
            EXPECT_EQ(dropCellSet(), c.marker);
            EXPECT_EQ(!canvas->insertMarker()->isHidden(), c.marker);
        }
        // Qt delivers no drop after a refused move; one sent anyway must not be taken either.
        const Answer dropped = sendDrop(canvas.get(), data.get(), belowAll());
        EXPECT_FALSE(dropCellSet());
        if (c.posted) {
            EXPECT_TRUE(dropped.accepted);
            ASSERT_EQ(spy->added.size(), 1u);
            EXPECT_EQ(urlList(spy->added[0]), *c.posted);
            EXPECT_EQ(spy->added[0].userInfo.value(notifications::kIndexKey), QVariant(c.tiles));
        } else if (c.alert) {
            EXPECT_FALSE(dropped.accepted) << "the whole drop is refused";
            EXPECT_TRUE(spy->added.empty()) << "not even the names before it";
            EXPECT_TRUE(alerts.shown.empty()) << "shown once the drop event has returned";
            ASSERT_TRUE(test::processEventsUntil([&] { return !alerts.shown.empty(); }));
            EXPECT_EQ(alerts.shown[0].title, c.alert);
            EXPECT_EQ(alerts.shown[0].buttons, QStringList{"OK"});
        } else {
            ASSERT_FALSE(c.entered);
            EXPECT_FALSE(dropped.accepted) << "refused as it entered, refused at the drop";
            EXPECT_TRUE(spy->added.empty());
        }
        QCoreApplication::processEvents();
        EXPECT_LE(alerts.shown.size(), 1u);
        canvas->setEnabled(true);
    }
}

TEST_F(CanvasDrag, AlertTextsAndURLLog) {
    withTiles(1);
    FakeAlerts alerts;
    const auto photo = mimeWith({"/m/a.mov", "/m/p.tiff", "/m/d.dmg"});
    sendEnter(canvas.get(), photo.get(), before(0));
    sendDrop(canvas.get(), photo.get(), before(0));
    const auto disc = mimeWith({"/m/d.udf", "/m/p.png"});
    sendEnter(canvas.get(), disc.get(), before(0));
    sendDrop(canvas.get(), disc.get(), before(0));
    ASSERT_TRUE(test::processEventsUntil([&] { return alerts.shown.size() == 2; }));
    EXPECT_EQ(alerts.shown[0].title, "Cannot import photos") << "the first refused name decides";
    EXPECT_EQ(alerts.shown[0].message, "You cannot add photos to Tavlo Pro directly. You need to export a "
                                       "slideshow from iPhoto and add that to Tavlo Pro.");
    EXPECT_EQ(alerts.shown[1].title, "Cannot import disk image");
    EXPECT_EQ(alerts.shown[1].message, "You cannot add disk images to Tavlo Pro directly. You need open the "
                                       "disk image and find the video files.");
    EXPECT_TRUE(spy->added.empty());

    test::LogCapture log;
    const auto urls = mimeWith({}, {"http://example.com/a.png", "https://example.com/b.iso"});
    sendEnter(canvas.get(), urls.get(), before(0));
    EXPECT_TRUE(log.contains("URL: http://example.com/a.png"));
    EXPECT_TRUE(log.contains("URL: https://example.com/b.iso"));
}

TEST_F(CanvasDrag, OwnTileDragReordersThroughFilesMoved) {
    withTiles(5);
    canvas->setLoaded(1, test::solidImage(320, 180, Qt::red)); // tile 3 stays loading
    canvas->tile(1)->setHighlight(true);
    canvas->tile(3)->setHighlight(true);

    bool ran = false;
    canvas->setDragRunner([&](QDrag& drag) {
        ran = true;
        EXPECT_EQ(drag.source(), canvas.get());
        const std::vector<DVDMovieView*> tiles = canvas->draggedTiles();
        EXPECT_EQ(tiles, (std::vector<DVDMovieView*>{canvas->tile(1), canvas->tile(3)})) << "in tile order";
        const QImage picture = drag.pixmap().toImage();
        EXPECT_EQ(picture.size(), QSize(108, 60));
        EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::red));
        EXPECT_EQ(picture.pixelColor(105, 57), QColor(Qt::black));
        EXPECT_EQ(drag.hotSpot(), QPoint(54, 30)) << "held at the centre";
        EXPECT_EQ(DVDView::strings(drag.mimeData()), (QStringList{"m1", "m3"}));
        EXPECT_TRUE(DVDView::fileNames(drag.mimeData()).isEmpty());

        const Answer entered = sendEnter(canvas.get(), drag.mimeData(), before(0));
        EXPECT_EQ(entered.action, Qt::MoveAction);
        const Answer moved = sendMove(canvas.get(), drag.mimeData(), before(0));
        EXPECT_EQ(moved.action, Qt::MoveAction);
        EXPECT_TRUE(dropCellSet());
        const Answer dropped = sendDrop(canvas.get(), drag.mimeData(), before(0));
        EXPECT_TRUE(dropped.accepted);
        EXPECT_EQ(dropped.action, Qt::MoveAction);
        return dropped.action;
    });
    // The tile reports the drag once the pointer has moved far enough with the button held.
    DVDMovieView* tile = canvas->tile(3);
    const QPointF at = QRectF(tile->rect()).center();
    test::sendMouse(tile, QEvent::MouseButtonPress, at);
    test::sendMouse(tile, QEvent::MouseMove, at + QPointF(30, 0));
    test::sendMouse(tile, QEvent::MouseButtonRelease, at + QPointF(30, 0));
    ASSERT_TRUE(ran);

    ASSERT_EQ(spy->moved.size(), 1u);
    EXPECT_EQ(spy->moved[0].sender, static_cast<const void*>(canvas.get()));
    EXPECT_EQ(spy->moved[0].userInfo,
              (QVariantMap{{notifications::kFilesKey, ints({1, 3})}, {notifications::kIndexKey, 0}}));
    EXPECT_TRUE(spy->added.empty());
    EXPECT_EQ(titles(), (QStringList{"m1", "m3", "m0", "m2", "m4"}));
    EXPECT_TRUE(canvas->draggedTiles().empty()) << "cleared when the drag returns";
    EXPECT_FALSE(dropCellSet());

    // A drag that ends elsewhere, or nowhere, clears it too; an unselected tile goes alone.
    canvas->setDragRunner([&](QDrag& drag) {
        EXPECT_EQ(canvas->draggedTiles(), std::vector<DVDMovieView*>{canvas->tile(4)});
        EXPECT_EQ(drag.pixmap().size(), QSize(96, 54));
        return Qt::IgnoreAction;
    });
    canvas->movieDragged(canvas->tile(4), nullptr);
    EXPECT_TRUE(canvas->draggedTiles().empty());
}

TEST_F(CanvasDrag, OneTileOverItsOwnSlotIsRefusedEvenWithSixteen) {
    withTiles(16);
    std::vector<Answer> answers;
    bool ownSlotMarker = true, elsewhereMarker = false;
    canvas->setDragRunner([&](QDrag& drag) {
        const QMimeData* data = drag.mimeData();
        EXPECT_EQ(sendEnter(canvas.get(), data, before(5)).action, Qt::MoveAction)
            << "reordering stays possible with 16 tiles";
        // Before tile 5 and before tile 6 (the slot right after it) change nothing.
        answers.push_back(sendMove(canvas.get(), data, before(5)));
        answers.push_back(sendMove(canvas.get(), data, before(6)));
        ownSlotMarker = dropCellSet() || !canvas->insertMarker()->isHidden();
        answers.push_back(sendMove(canvas.get(), data, before(8)));
        elsewhereMarker = dropCellSet() && !canvas->insertMarker()->isHidden();
        answers.push_back(sendMove(canvas.get(), data, before(6))); // back: the cell closes again
        sendLeave(canvas.get());
        return Qt::IgnoreAction;
    });
    canvas->movieDragged(canvas->tile(5), nullptr);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_FALSE(answers[0].accepted);
    EXPECT_FALSE(answers[1].accepted);
    EXPECT_FALSE(ownSlotMarker) << "no marker over its own slot";
    EXPECT_TRUE(answers[2].accepted);
    EXPECT_EQ(answers[2].action, Qt::MoveAction);
    EXPECT_TRUE(elsewhereMarker);
    EXPECT_FALSE(answers[3].accepted);
    EXPECT_FALSE(dropCellSet());
    EXPECT_TRUE(spy->moved.empty());
}

TEST_F(CanvasDrag, DisabledCanvasStartsNoDrag) {
    withTiles(2);
    bool ran = false;
    canvas->setDragRunner([&](QDrag&) {
        ran = true;
        return Qt::IgnoreAction;
    });
    canvas->setEnabled(false);
    canvas->movieDragged(canvas->tile(0), nullptr);
    DVDMovieView* tile = canvas->tile(1);
    test::sendMouse(tile, QEvent::MouseButtonPress, {40, 40});
    test::sendMouse(tile, QEvent::MouseMove, {90, 40});
    EXPECT_FALSE(ran);
    EXPECT_TRUE(canvas->draggedTiles().empty());
}

TEST_F(CanvasDrag, LookOfAPendingDrop) {
    test::ScopedImages images({{InsertView::kImageName, test::solidImage(80, 45, QColor(40, 140, 255))}});
    withTiles(5);
    canvas->removeOverlay();
    const auto data = mimeWith({"/m/a.mov"});
    sendEnter(canvas.get(), data.get(), before(3));
    sendMove(canvas.get(), data.get(), before(3));
    ASSERT_TRUE(dropCellSet());
    QCoreApplication::processEvents();
    test::saveLook(test::render(canvas.get()), "canvas-drop-gap");
    sendLeave(canvas.get());
}
