#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <atomic>
#include <thread>

#include "MarlSoundtrackPlayer.h"
#include "NotificationNames.h"
#include "SoundView.h"
#include "SoundtrackPlayer.h"
#include "ViewTestSupport.h"
#include "VolumeControl.h"

#include "../../Common/tests/LogCapture.h"
#include "../../Common/tests/TestApplication.h"

namespace {

// Records what the card asks; finish() posts "PlayFinished" as a real player does at the end.
class FakePlayer : public SoundtrackPlayer {
public:
    void loadFile(const QString& path) override { loaded << path; }
    void play() override { ++plays; }
    void stop() override { ++stops; }
    void setVolume(double v) override { volume = v; }
    void finish() {
        NotificationCenter::defaultCenter().post(notifications::kPlayFinished,
                                                 static_cast<const SoundtrackPlayer*>(this));
    }

    QStringList loaded;
    int plays = 0;
    int stops = 0;
    double volume = -1;
};

// Short audio files made once per test process: one with a title, an artist and a cover, one
// without tags, one whose cover is not a picture, and a text file.
class Fixtures {
public:
    static Fixtures& get() {
        static Fixtures instance;
        return instance;
    }
    QString tagged, untagged, badCover, text;
    bool ok = false;

private:
    Fixtures() {
        untagged = dir.filePath("untagged.mp3");
        ok = QProcess::execute("ffmpeg",
                               {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5",
                                "-map_metadata", "-1", "-c:a", "libmp3lame", untagged}) == 0;
        tagged = dir.filePath("Morning Light.mp3");
        badCover = dir.filePath("bad-cover.mp3");
        ok = ok && QFile::copy(untagged, tagged) && QFile::copy(untagged, badCover);
        QImage cover = test::solidImage(64, 64, QColor(220, 30, 30));
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            cover.save(&buffer, "PNG");
        }
        ok = ok && addTags(tagged, "Morning Light", "The Larks", png) &&
             addTags(badCover, "", "", "not a picture");
        text = dir.filePath("notes.txt");
        QFile file(text);
        ok = ok && file.open(QIODevice::WriteOnly) && file.write("just words\n") > 0;
    }

    static bool addTags(const QString& path, const QString& title, const QString& artist,
                        const QByteArray& picture) {
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        if (!file.isValid()) return false;
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        if (!title.isEmpty()) tag->setTitle(TagLib::String(title.toUtf8().constData(), TagLib::String::UTF8));
        if (!artist.isEmpty())
            tag->setArtist(TagLib::String(artist.toUtf8().constData(), TagLib::String::UTF8));
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame; // the tag owns its frames
        frame->setMimeType("image/png");
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        frame->setPicture(TagLib::ByteVector(picture.constData(), unsigned(picture.size())));
        tag->addFrame(frame);
        return file.save();
    }

    QTemporaryDir dir;
};

class SoundCard : public ::testing::Test {
protected:
    void SetUp() override {
        test::application();
        auto fake = std::make_unique<FakePlayer>();
        player = fake.get();
        card = std::make_unique<SoundView>(nullptr, std::move(fake));
    }

    QPointF artworkCentre() const { return QRectF(card->image->geometry()).center(); }

    FakePlayer* player = nullptr;
    std::unique_ptr<SoundView> card;
};

} // namespace

TEST(SoundCardGeometry, SymbolAndSlider) {
    EXPECT_EQ(SoundView::symbolRect({10, 10, 128, 128}), (Rect{59, 59, 30, 30}));
    EXPECT_EQ(SoundView::symbolRect({0, 0, 45, 45}), (Rect{7, 7, 30, 30})) << "7.5 truncated";

    const std::pair<double, double> points[] = {{77, 0.5}, {10, 0}, {200, 1}, {21, 0}, {133, 1}};
    for (const auto& [x, volume] : points)
        EXPECT_EQ(VolumeControl::volumeFromPoint(x), volume) << x;

    const VolumeControl::Layout half = VolumeControl::layout(0.5, {154, 18}, {16, 16}, 20);
    EXPECT_EQ(half.kx, 69) << "77 - 8";
    EXPECT_EQ(half.y0, 1);
    EXPECT_EQ(half.knobInTrack, (Rect{69, 1, 16, 16}));
    EXPECT_EQ(half.knobInView, (Rect{69, 2, 16, 16}));
    EXPECT_EQ(VolumeControl::layout(0, {154, 18}, {15, 16}, 25).kx, 14) << "21 - trunc(7.5)";
}

TEST(SoundCardCover, TheSourceShowsThroughTheMaskUnderTheBorder) {
    test::application();
    QImage mask = test::solidImage(10, 10, Qt::transparent);
    QPainter(&mask).fillRect(0, 0, 5, 10, Qt::black); // the left half only
    QImage border = test::solidImage(10, 10, Qt::transparent);
    QPainter(&border).fillRect(0, 0, 10, 1, Qt::white);
    {
        test::ScopedImages art(
            {{"soundtrack_cover_mask.png", mask}, {"soundtrack_cover_border.png", border}});
        const QImage cover = SoundView::fancifyImage(test::solidImage(40, 40, Qt::blue));
        ASSERT_EQ(cover.size(), QSize(40, 40)) << "the source's size";
        EXPECT_EQ(cover.pixelColor(5, 20), QColor(Qt::blue));
        EXPECT_EQ(cover.pixelColor(35, 20).alpha(), 0) << "clear where the mask is";
        EXPECT_EQ(cover.pixelColor(35, 1), QColor(Qt::white)) << "border on top";
        EXPECT_TRUE(SoundView::fancifyImage(QImage()).isNull());
    }
    test::ScopedImages none({});
    EXPECT_EQ(SoundView::fancifyImage(test::solidImage(40, 40, Qt::blue)).pixelColor(35, 20),
              QColor(Qt::blue))
        << "without a mask the picture shows whole";
}

TEST_F(SoundCard, WithoutASoundtrackTheCoverDoesNothing) {
    EXPECT_EQ(card->name(), "No Soundtrack");
    EXPECT_EQ(card->txtTitle->text(), "No Soundtrack");
    EXPECT_TRUE(card->artist().isEmpty());
    EXPECT_FALSE(card->icon().isNull()) << "the empty cover";
    test::enter(card->image);
    EXPECT_FALSE(card->showsPlay());
    test::click(card.get(), artworkCentre());
    EXPECT_EQ(player->plays, 0);
    EXPECT_FALSE(card->showsStop());
    EXPECT_TRUE(player->loaded.isEmpty());
}

TEST_F(SoundCard, TitleArtistAndCoverComeFromTheTags) {
    const Fixtures& files = Fixtures::get();
    ASSERT_TRUE(files.ok);
    test::LogCapture log;
    card->setSoundtrack(files.tagged);
    EXPECT_EQ(player->loaded, QStringList{files.tagged});
    EXPECT_EQ(card->name(), "Morning Light");
    EXPECT_EQ(card->artist(), "The Larks");
    EXPECT_TRUE(log.contains("MusicNaming:: Found Details in File"));
    EXPECT_TRUE(log.contains("The Larks"));
    const QImage cover = card->icon();
    ASSERT_EQ(cover.size(), card->image->size()) << "stretched to the artwork area";
    const QColor middle = cover.pixelColor(cover.width() / 2, cover.height() / 2);
    EXPECT_GT(middle.red(), 180);
    EXPECT_LT(middle.green(), 80) << "the embedded picture";
}

TEST_F(SoundCard, MissingTagsAndUnreadableFilesFallBack) {
    const Fixtures& files = Fixtures::get();
    ASSERT_TRUE(files.ok);
    card->setSoundtrack(files.untagged);
    EXPECT_EQ(card->name(), "") << "opened without a title: empty, not the file name";
    EXPECT_EQ(card->artist(), "");
    EXPECT_FALSE(card->icon().isNull());

    card->setSoundtrack(files.badCover); // the cover is not a picture
    EXPECT_FALSE(card->icon().isNull());
    EXPECT_EQ(card->icon().size(), card->image->size());

    card->setSoundtrack(files.text); // not audio: the file name without its extension
    EXPECT_EQ(card->name(), "notes");
    EXPECT_EQ(card->artist(), "");
    EXPECT_FALSE(card->icon().isNull());

    card->setSoundtrack(test::processFolder() + "/gone.mp3"); // no file at all
    EXPECT_EQ(card->name(), "gone");
}

TEST_F(SoundCard, HoverAndClicksOnTheCoverPlayAndStop) {
    const Fixtures& files = Fixtures::get();
    ASSERT_TRUE(files.ok);
    card->setSoundtrack(files.untagged);
    test::LogCapture log;
    test::enter(card->image);
    EXPECT_TRUE(card->showsPlay());
    test::leave(card->image);
    EXPECT_FALSE(card->showsPlay());
    EXPECT_TRUE(log.contains("Mouse Exited"));

    test::click(card.get(), {card->width() - 5.0, 5}); // beside the cover
    EXPECT_EQ(player->plays, 0);
    test::click(card.get(), artworkCentre());
    EXPECT_EQ(player->plays, 1);
    EXPECT_TRUE(card->showsStop());
    card->setSoundtrack(files.tagged);
    EXPECT_TRUE(card->showsStop()) << "a new soundtrack does not clear the stop symbol";
    test::click(card.get(), artworkCentre());
    EXPECT_EQ(player->stops, 1);
    EXPECT_FALSE(card->showsStop());
}

TEST_F(SoundCard, PlayFinishedFromAWorkerIsHandledOnTheMainThread) {
    const Fixtures& files = Fixtures::get();
    ASSERT_TRUE(files.ok);
    card->setSoundtrack(files.untagged);
    test::click(card.get(), artworkCentre());
    ASSERT_TRUE(card->showsStop());

    std::thread worker([this] { player->finish(); });
    worker.join();
    EXPECT_TRUE(card->showsStop()) << "nothing changes on the worker";
    EXPECT_TRUE(test::processEventsUntil([&] { return !card->showsStop(); }, 5000));

    test::click(card.get(), artworkCentre());
    player->finish(); // on the main thread: at once
    EXPECT_FALSE(card->showsStop());
}

TEST_F(SoundCard, LeavingThePopupStopsAndReportsTheVolume) {
    QWidget popup;
    card->setParent(&popup);
    card->setVolume(0.4);
    EXPECT_EQ(card->volumeControl->volume(), 0.4);
    EXPECT_EQ(player->volume, 0.4);
    card->setSoundtrack(Fixtures::get().untagged);
    test::click(card.get(), artworkCentre());

    test::PostRecorder changes(notifications::kVolumeChanged, card.get());
    card->setParent(nullptr);
    ASSERT_EQ(changes.posts.size(), 1u) << "posted even though the volume did not change";
    EXPECT_EQ(changes.posts[0].userInfo, (QVariantMap{{"volume", 0.4}}));
    EXPECT_EQ(player->stops, 1);
    EXPECT_TRUE(card->showsStop()) << "the stop symbol stays";
    card->setParent(nullptr); // already out: nothing more
    EXPECT_EQ(changes.posts.size(), 1u);
}

TEST_F(SoundCard, TheSliderPostsAndThePlayerFollows) {
    VolumeControl* slider = card->volumeControl;
    test::PostRecorder fromSlider(notifications::kVolumeChanged, slider);
    test::PostRecorder fromCard(notifications::kVolumeChanged, card.get());
    test::sendMouse(slider, QEvent::MouseButtonPress, {40, 5});
    test::sendMouse(slider, QEvent::MouseMove, {77, 5});
    EXPECT_EQ(slider->volume(), 0.5);
    EXPECT_EQ(player->volume, 0.5) << "the card follows at once";
    test::sendMouse(slider, QEvent::MouseButtonRelease, {200, 30});
    EXPECT_EQ(slider->volume(), 1.0);
    EXPECT_EQ(player->volume, 1.0);
    ASSERT_EQ(fromSlider.posts.size(), 2u);
    EXPECT_TRUE(fromSlider.posts[0].userInfo.isEmpty());
    EXPECT_TRUE(fromCard.posts.empty()) << "the card reports only when it leaves the popup";
}

TEST_F(SoundCard, DrawsTheCoverAndTheSymbolOverIt) {
    test::ScopedImages art({{"soundtrack_cover_empty.png", test::solidImage(128, 128, Qt::darkGray)},
                            {"soundtrack_stop.png", test::solidImage(30, 30, Qt::red)},
                            {"soundtrack_play.png", test::solidImage(30, 30, Qt::green)},
                            {"soundtrack_volume_background.png", test::solidImage(154, 18, Qt::gray)},
                            {"soundtrack_volume_track_mask.png", test::solidImage(154, 18, Qt::black)},
                            {"soundtrack_volume_knob.png", test::solidImage(16, 16, Qt::white)}});
    QWidget popup;
    auto fake = std::make_unique<FakePlayer>();
    SoundView drawn(&popup, std::move(fake));
    drawn.setSoundtrack(Fixtures::get().text);
    const QRect area = drawn.image->geometry();
    const QPoint centre = area.center();
    test::enter(drawn.image);
    EXPECT_EQ(test::render(&drawn).pixelColor(centre), QColor(Qt::green)) << "play while the pointer is over";
    test::click(&drawn, centre);
    QImage look = test::render(&drawn);
    EXPECT_EQ(look.pixelColor(centre), QColor(Qt::red)) << "stop while playing";
    EXPECT_EQ(look.pixelColor(area.x() + 49, area.y() + 49), QColor(Qt::red)) << "30 x 30 at 49 in";
    EXPECT_NE(look.pixelColor(area.x() + 48, area.y() + 48), QColor(Qt::red));

    drawn.setVolume(0.5);
    look = test::render(&drawn);
    const QRect slider = drawn.volumeControl->geometry();
    // The knob: x 69 to 84, rows 2 to 17 above the bottom of the 20-high control.
    EXPECT_EQ(look.pixelColor(slider.x() + 70, slider.y() + 10), QColor(Qt::white));
    EXPECT_EQ(look.pixelColor(slider.x() + 68, slider.y() + 10), QColor(Qt::gray));
    EXPECT_EQ(look.pixelColor(slider.x() + 85, slider.y() + 10), QColor(Qt::gray));
}

TEST(SoundCardPlayer, TheConvertersPlayerEndsThePreviewOnItsOwn) {
    test::application();
    ASSERT_TRUE(Fixtures::get().ok);
    SoundView card(nullptr, std::make_unique<MarlSoundtrackPlayer>());
    card.setVolume(0);
    card.setSoundtrack(Fixtures::get().untagged);
    test::click(&card, QRectF(card.image->geometry()).center());
    ASSERT_TRUE(card.showsStop());
    EXPECT_TRUE(test::processEventsUntil([&] { return !card.showsStop(); }, 10000))
        << "the half-second tune ends and PlayFinished clears the stop symbol";
}

// A look for a person, with the bundle's art: the card empty, and playing.
TEST(SoundCardLook, EmptyAndPlaying) {
    test::application();
    ASSERT_TRUE(Fixtures::get().ok);
    for (const bool playing : {false, true}) {
        QWidget popup;
        popup.resize(400, 200);
        SoundView card(&popup, std::make_unique<FakePlayer>());
        card.setVolume(0.7);
        if (playing) {
            card.setSoundtrack(Fixtures::get().tagged);
            test::click(&card, QRectF(card.image->geometry()).center());
        }
        QImage look(card.size(), QImage::Format_ARGB32_Premultiplied);
        look.fill(QColor(46, 46, 46));
        QPainter painter(&look);
        card.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        test::saveLook(look, playing ? "SoundView-playing" : "SoundView-empty");
    }
}
