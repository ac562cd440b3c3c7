#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include "BrowserImages.h"
#include "BrowserPropertyThread.h"
#include "ConverterPropertySource.h"
#include "FakePropertySource.h"
#include "MediaFixtures.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"

namespace {

// Records the items announced by "BrowserPropertyFinished", on the main thread.
class Announcements {
public:
    Announcements()
        : token(NotificationCenter::defaultCenter().addObserver(
              notifications::kBrowserPropertyFinished, nullptr, [this](const Notification& n) {
                  EXPECT_EQ(QThread::currentThread(), qApp->thread());
                  items << n.sender;
              })) {}
    bool waitFor(int count) {
        return test::processEventsUntil([&] { return items.size() >= count; });
    }
    bool has(const MediaItemPtr& item) const { return items.contains(item.get()); }
    QList<const void*> items;

private:
    NotificationCenter::Token token;
};

MediaItemPtr itemAt(const QString& location) {
    auto item = std::make_shared<MediaItem>(nullptr);
    item->setName(QFileInfo(location).fileName());
    item->setLocation(location);
    return item;
}

class PropertyWorkers : public ::testing::Test {
protected:
    PropertyWorkers() { test::application(); }
    std::vector<MediaItemPtr> files(const QStringList& names) {
        std::vector<MediaItemPtr> items;
        for (const QString& name : names)
            items.push_back(itemAt(tree.file(name)));
        return items;
    }
    test::MediaTree tree;
    std::shared_ptr<test::FakeSourceState> state = std::make_shared<test::FakeSourceState>();
};

TEST_F(PropertyWorkers, EachItemGetsItsDurationAndFramedCoverOnTheMainThread) {
    auto items = files({"a.mov", "b.mov", "zero.mov", "nopicture.mov"});
    state->durations = {{tree.path("a.mov"), 12.5}, {tree.path("b.mov"), 61}};
    state->noFrame << tree.path("nopicture.mov");
    Announcements announced;
    BrowserPropertyThread workers(test::FakePropertySource::factory(state));
    workers.processItems(items, true);
    ASSERT_TRUE(announced.waitFor(4));
    EXPECT_EQ(items[0]->duration(), 12.5);
    EXPECT_EQ(items[1]->duration_short(), "1:01");
    EXPECT_EQ(items[2]->duration(), 0);
    for (const MediaItemPtr& item : items) {
        EXPECT_TRUE(announced.has(item)) << item->name().toStdString();
        EXPECT_EQ(item->icon().size(), QSize(192, 108));
    }
    EXPECT_EQ(items[0]->icon().pixelColor(96, 54), QColor(Qt::red)) << "the frame shows in the middle";
    const QImage genericIcon = BrowserPropertyThread::fancifyImage(BrowserPropertyThread::fitOnTransparency(
        BrowserImages::named(BrowserPropertyThread::kFileIconImage), QSize(192, 108)));
    EXPECT_EQ(items[3]->icon(), genericIcon) << "no frame: the file's icon in the frame";

    // Listed again: durations come from the cache, except the one stored as 0; pictures are new.
    std::vector<MediaItemPtr> again;
    for (const MediaItemPtr& item : items)
        again.push_back(itemAt(item->location()));
    workers.processItems(again, true);
    ASSERT_TRUE(announced.waitFor(8));
    EXPECT_EQ(again[0]->duration(), 12.5);
    std::lock_guard guard(state->lock);
    EXPECT_EQ(state->durationReads.count(tree.path("a.mov")), 1);
    EXPECT_EQ(state->durationReads.count(tree.path("zero.mov")), 2);
    EXPECT_EQ(state->frames.count(tree.path("a.mov")), 2);
}

TEST_F(PropertyWorkers, ClearingDropsWaitingJobsButTakenOnesComplete) {
    auto first = files({"1.mov", "2.mov", "3.mov", "4.mov", "5.mov", "6.mov", "7.mov", "8.mov"});
    auto second = files({"x.mov", "y.mov"});
    state->hold = true;
    Announcements announced;
    BrowserPropertyThread workers(test::FakePropertySource::factory(state));
    workers.processItems(first, true);
    ASSERT_TRUE(state->waitHeld(5));
    EXPECT_EQ(workers.waitingJobs(), 3);
    workers.processItems(second, true);
    EXPECT_EQ(workers.waitingJobs(), 2);
    state->release();
    ASSERT_TRUE(announced.waitFor(7));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(announced.has(first[size_t(i)])) << i;
    EXPECT_TRUE(announced.has(second[0]) && announced.has(second[1]));
    test::processEventsUntil([] { return false; }, 100); // nothing more comes
    EXPECT_EQ(announced.items.size(), 7);
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(first[size_t(i)]->duration(), 0);
}

TEST_F(PropertyWorkers, NoLocationNoNoticeAndAGoneFileShowsTheMissingPicture) {
    auto noLocation = std::make_shared<MediaItem>(nullptr);
    const QString gone = tree.file("gone.mov");
    auto goneItem = itemAt(gone);
    QFile::remove(gone);
    auto present = files({"here.mov"});
    Announcements announced;
    BrowserPropertyThread workers(test::FakePropertySource::factory(state));
    workers.processItems({noLocation, nullptr, goneItem, present[0]}, true);
    ASSERT_TRUE(announced.waitFor(2));
    EXPECT_FALSE(announced.has(noLocation));
    EXPECT_EQ(goneItem->icon(), BrowserPropertyThread::fancifyImage(
                                    BrowserImages::named(BrowserPropertyThread::kMissingFileImage)));
    std::lock_guard guard(state->lock);
    EXPECT_FALSE(state->frames.contains(gone)) << "no frame is asked of a missing file";
    EXPECT_TRUE(state->durationReads.contains(gone)) << "its duration is what the read reports";
    EXPECT_FALSE(state->durationReads.contains(QString()));
}

TEST_F(PropertyWorkers, GoingAwayWithFiveJobsHeldCancelsJoinsAndDeliversNothing) {
    auto items = files({"1.mov", "2.mov", "3.mov", "4.mov", "5.mov", "6.mov"});
    state->hold = true;
    Announcements announced;
    {
        BrowserPropertyThread workers(test::FakePropertySource::factory(state));
        workers.processItems(items, true);
        ASSERT_TRUE(state->waitHeld(5));
    } // returns once the five are cancelled and joined (a hang here fails the test's time limit)
    EXPECT_EQ(state->cancels, 5);
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(announced.items.isEmpty()) << "results made while going away are dropped";
    for (const MediaItemPtr& item : items)
        EXPECT_TRUE(item->icon().isNull());
}

TEST(CoverPicture, FancifyKeepsTheImageWhereTheMaskIsAndPutsTheBorderOver) {
    QImage mask(4, 4, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            mask.setPixelColor(x, y, Qt::black);
    QImage border(4, 4, QImage::Format_ARGB32_Premultiplied);
    border.fill(Qt::transparent);
    border.setPixelColor(0, 0, Qt::blue);
    border.setPixelColor(3, 3, Qt::blue);
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);

    const QImage framed = BrowserPropertyThread::fancifyImage(image, mask, border);
    ASSERT_EQ(framed.size(), QSize(4, 4));
    EXPECT_EQ(framed.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(framed.pixelColor(1, 2), QColor(Qt::red));
    EXPECT_EQ(framed.pixelColor(2, 2).alpha(), 0) << "outside the mask nothing of the image shows";
    EXPECT_EQ(framed.pixelColor(3, 3), QColor(Qt::blue)) << "the border covers everything";

    const QImage noMask = BrowserPropertyThread::fancifyImage(image, QImage(), QImage());
    EXPECT_EQ(noMask.pixelColor(1, 1).alpha(), 0) << "a missing mask keeps nothing";
    EXPECT_TRUE(BrowserPropertyThread::fancifyImage(QImage(), mask, border).isNull());

    const QImage bundled = BrowserPropertyThread::fancifyImage(QImage(192, 108, QImage::Format_ARGB32));
    EXPECT_EQ(bundled.size(), QSize(192, 108));
}

TEST(CoverPicture, FramesFitWithTheirAspectOnTransparency) {
    QImage wide(400, 100, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::green);
    QImage fourThree(320, 240, QImage::Format_ARGB32_Premultiplied);
    fourThree.fill(Qt::green);
    const QImage banded = BrowserPropertyThread::fitOnTransparency(wide, QSize(192, 108));
    EXPECT_EQ(banded.size(), QSize(192, 108));
    EXPECT_EQ(banded.pixelColor(96, 5).alpha(), 0) << "bands above and below";
    EXPECT_EQ(banded.pixelColor(96, 54), QColor(Qt::green));
    const QImage pillar = BrowserPropertyThread::fitOnTransparency(fourThree, QSize(192, 108));
    EXPECT_EQ(pillar.pixelColor(10, 54).alpha(), 0) << "bars at the sides: 144 wide from x 24";
    EXPECT_EQ(pillar.pixelColor(30, 54), QColor(Qt::green));
    EXPECT_EQ(pillar.pixelColor(180, 54).alpha(), 0);
}

TEST(ConverterPropertySource, ARealClipGivesItsDurationAndAFrameAnythingElseNeither) {
    test::application();
    test::MediaTree tree;
    const QString clip = tree.path("clip.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                            "testsrc2=size=320x240:rate=25", "-t", "3", "-pix_fmt", "yuv420p", "-y", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0)
        << ffmpeg.readAllStandardError().constData();

    ConverterPropertySource source;
    EXPECT_NEAR(source.readDuration(clip), 3.0, 0.2);
    EXPECT_EQ(source.movieFrame(clip).size(), QSize(320, 240));
    const QString text = tree.file("notes.mov", "not a movie");
    EXPECT_EQ(source.readDuration(text), 0.0);
    EXPECT_TRUE(source.movieFrame(text).isNull());
    EXPECT_EQ(source.readDuration(tree.path("gone.mov")), 0.0);

    // Through the workers: the picture is the frame, framed at 192 x 108.
    Announcements announced;
    auto item = itemAt(clip);
    BrowserPropertyThread workers(ConverterPropertySource::factory());
    workers.processItems({item}, true);
    ASSERT_TRUE(announced.waitFor(1));
    EXPECT_NEAR(item->duration(), 3.0, 0.2);
    EXPECT_EQ(item->icon().size(), QSize(192, 108));

    source.cancel();
    EXPECT_TRUE(source.movieFrame(clip).isNull()) << "a cancelled source gives up at once";
}

} // namespace
