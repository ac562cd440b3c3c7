#include "MoviePreview.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <memory>

#include "AppDelegate.h"
#include "GuiTestApp.h"
#include "LogCapture.h"
#include "MediaTools.h"
#include "QtMediaProbe.h"

namespace {

TEST(MoviePreviewSize, DisplayAspectTakenOnlyInItsRange) {
    struct Case {
        double dar;
        Size size;
    };
    const Case cases[] = {
        {0.5625, {720, 405}}, {0.2, {720, 144}}, {1.9, {720, 1368}},
        {2.0, {720, 480}},    {0.0, {720, 480}}, {0.19, {720, 480}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoviePreview::displaySize(720, 480, c.dar), c.size) << c.dar;
    for (const char* direct : {"/m/a.mov", "/m/a.MOV", "/m/a.M4v", "/m/a.mp4"})
        EXPECT_TRUE(MoviePreview::isDirectExtension(direct)) << direct;
    for (const char* converted : {"/m/a.avi", "/m/a.mkv", "/m/mov", "/m/a.mov.avi"})
        EXPECT_FALSE(MoviePreview::isDirectExtension(converted)) << converted;
}

// A probe whose answers the test gives.
struct ProbeDesk {
    QStringList asked;
    std::vector<MediaProbe::Answer> answers;
};

class FakeProbe : public MediaProbe {
public:
    explicit FakeProbe(std::shared_ptr<ProbeDesk> desk_) : desk(std::move(desk_)) {}
    void probe(const QString& path, Answer answer) override {
        desk->asked << path;
        desk->answers.push_back(std::move(answer));
    }

private:
    std::shared_ptr<ProbeDesk> desk;
};

class MoviePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication();
        media = test::newFolder("previews");
    }

    std::unique_ptr<MoviePreview> preview(bool fakeConverter = true) {
        auto made =
            std::make_unique<MoviePreview>([desk = desk] { return std::make_unique<FakeProbe>(desk); },
                                           fakeConverter ? ffmpeg.factory() : ConverterFactory());
        return made;
    }

    static bool settled(MoviePreview& p) { return p.isMovieReady() || p.isMovieError(); }

    // The "-t" of the conversion into that preview number.
    double limitOf(int number) const {
        for (const QStringList& call : ffmpeg.calls())
            if (call.last().contains(QString("/tavlo-preview-%1.mp4").arg(number)))
                return call.value(call.indexOf("-t") + 1).toDouble();
        return -1;
    }

    std::shared_ptr<ProbeDesk> desk = std::make_shared<ProbeDesk>();
    test::FakeFFmpeg ffmpeg;
    QString media;
};

TEST_F(MoviePreviewTest, DirectFilesWaitForTheProbeAndConvertWhenRefused) {
    const QString movie = test::makeMedia(media, "clip.MOV",
                                          {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1",
                                           "-vf", "setsar=4/3", "-c:v", "mpeg4"});
    const int number = MoviePreview::nextPreviewNumber();
    for (bool opens : {true, false}) {
        test::LogCapture log;
        auto p = preview();
        p->setMovieFile(movie);
        ASSERT_TRUE(test::processEventsUntil([&] { return desk->answers.size() == 1; }));
        EXPECT_EQ(desk->asked.value(0), movie);
        test::processEventsUntil([] { return false; }, 100);
        EXPECT_FALSE(p->isMovieReady());
        EXPECT_FALSE(p->isMovieError());
        EXPECT_EQ(p->movieFile(), QString());

        desk->answers[0](opens);
        ASSERT_TRUE(test::processEventsUntil([&] { return settled(*p); }));
        EXPECT_FALSE(p->isMovieError());
        // The display size: 4:3 pixels make the 320 x 240 picture 426.67 wide, 240 high, so
        // the converter's display height over width is 0.5625.
        EXPECT_EQ(p->movieSize().width, 320);
        EXPECT_NEAR(p->movieSize().height, 180, 0.5);
        if (opens) {
            EXPECT_EQ(p->movieFile(), movie);
            EXPECT_EQ(MoviePreview::nextPreviewNumber(), number);
        } else {
            EXPECT_TRUE(
                log.contains(QString::asprintf(MoviePreview::kQuickTimeRefusal, movie.toUtf8().constData())));
            EXPECT_EQ(QFileInfo(p->movieFile()).fileName(), QString("tavlo-preview-%1.mp4").arg(number));
        }
        desk->asked.clear();
        desk->answers.clear();
    }
}

TEST_F(MoviePreviewTest, OtherFilesAreConvertedWithinTwentySecondsUnderTheirOwnNumber) {
    const QString shortMovie = test::makeClip(media, "short.avi", 160, 120, 3.0, 10);
    const QString longMovie = test::makeClip(media, "long.avi", 160, 120, 25.0, 10);
    const QString mp4AsAvi = test::makeMedia(
        media, "really-mp4.avi",
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-c:v", "libx264", "-f", "mp4"});
    const int number = MoviePreview::nextPreviewNumber();
    auto a = preview();
    auto b = preview();
    auto c = preview();
    a->setMovieFile(shortMovie);
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(*a); }));
    b->setMovieFile(longMovie);
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(*b); }));
    c->setMovieFile(mp4AsAvi);
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(*c); }));
    EXPECT_TRUE(desk->asked.isEmpty()) << "an avi is converted whatever it holds";
    EXPECT_EQ(QFileInfo(a->movieFile()).fileName(), QString("tavlo-preview-%1.mp4").arg(number));
    EXPECT_EQ(QFileInfo(b->movieFile()).fileName(), QString("tavlo-preview-%1.mp4").arg(number + 1));
    EXPECT_EQ(QFileInfo(c->movieFile()).fileName(), QString("tavlo-preview-%1.mp4").arg(number + 2));
    EXPECT_NEAR(limitOf(number), 3.0, 0.05);
    EXPECT_EQ(limitOf(number + 1), 20.0);
    EXPECT_EQ(QFileInfo(a->movieFile()).absolutePath(),
              QFileInfo(AppDelegate::scratchPath()).absoluteFilePath());
}

TEST_F(MoviePreviewTest, MoviesThatCannotBePreviewedEndInTheErrorState) {
    const QString junk = media + "/junk.mov";
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    file.close();
    const QStringList movies{junk, test::makeTone(media, "tone.wav", 0.5), media + "/missing.avi",
                             test::makeClip(media, "fail-convert.avi", 160, 120, 0.5)};
    for (const QString& movie : movies) {
        auto p = preview();
        p->setMovieFile(movie);
        ASSERT_TRUE(test::processEventsUntil([&] { return settled(*p); })) << movie.toStdString();
        EXPECT_TRUE(p->isMovieError()) << movie.toStdString();
        EXPECT_FALSE(p->isMovieReady()) << movie.toStdString();
        EXPECT_EQ(p->movieFile(), QString()) << movie.toStdString();
        if (movie != movies.last()) {
            EXPECT_EQ(p->movieSize(), (Size{1280, 720})) << movie.toStdString();
        }
    }
    EXPECT_TRUE(desk->asked.isEmpty());
}

TEST_F(MoviePreviewTest, APreviewWhoseFileHasGoneIsMadeAgain) {
    auto p = preview();
    p->setMovieFile(test::makeClip(media, "again.avi", 160, 120, 1.0));
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(*p); }));
    const QString first = p->movieFile();
    ASSERT_TRUE(QFile::remove(first));
    EXPECT_FALSE(p->isMovieReady());
    EXPECT_FALSE(p->isMovieError());
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(*p); }));
    EXPECT_TRUE(p->isMovieReady());
    EXPECT_NE(p->movieFile(), first);
    EXPECT_TRUE(QFileInfo(p->movieFile()).size() > 0);
}

TEST_F(MoviePreviewTest, RemovingAPreviewMidConversionStopsIt) {
    auto p = preview();
    p->setMovieFile(test::makeClip(media, "hang-long.avi", 160, 120, 0.5));
    ASSERT_TRUE(test::processEventsUntil([&] { return ffmpeg.calls().size() == 1; }));
    EXPECT_FALSE(test::childProcesses().isEmpty());
    p.reset();
    EXPECT_TRUE(test::childProcesses().isEmpty()) << test::childProcesses().join(", ").toStdString();
    test::processEventsUntil([] { return false; }, 200); // nothing arrives for the gone preview
}

TEST_F(MoviePreviewTest, RealConversionOfAnAviOpensInThePlayer) {
    auto p = preview(false);
    p->setMovieFile(test::makeClip(media, "real.avi", 320, 240, 3.0));
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(*p); }, 60000));
    ASSERT_TRUE(p->isMovieReady());
    const QJsonObject video = test::probeStream(test::probe(p->movieFile()), "video");
    EXPECT_EQ(video["codec_name"].toString(), "h264");

    const QString junk = media + "/junk.mov";
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    file.close();
    struct Case {
        QString path;
        bool opens;
    };
    const Case cases[] = {
        {p->movieFile(), true}, {junk, false}, {test::makeTone(media, "tone.m4a", 1.0), false}};
    for (const Case& c : cases) {
        QtMediaProbe probe;
        std::optional<bool> answer;
        probe.probe(c.path, [&](bool opens) { answer = opens; });
        ASSERT_TRUE(test::processEventsUntil([&] { return answer.has_value(); })) << c.path.toStdString();
        EXPECT_EQ(*answer, c.opens) << c.path.toStdString();
    }
}

} // namespace
