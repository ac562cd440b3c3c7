#include "QtPlaybackLayer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <vector>

#include "GuiTestApp.h"

namespace {

// A short H.264 clip with sound, made by ffmpeg; empty when it cannot be made.
QString makeClip(const QTemporaryDir& dir, const QString& name, double seconds) {
    const QString path = dir.filePath(name);
    const QString length = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.start(
        "ffmpeg",
        {"-hide_banner", "-loglevel", "error",     "-y",
         "-f",           "lavfi",     "-i",        "testsrc=duration=" + length + ":size=320x240:rate=25",
         "-f",           "lavfi",     "-i",        "sine=duration=" + length,
         "-c:v",         "libx264",   "-pix_fmt",  "yuv420p",
         "-c:a",         "aac",       "-shortest", path});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0)
        return {};
    return path;
}

struct Recorder : PlaybackLayer::Listener {
    void playbackFrame(uint64_t generation, const QImage& frame) override {
        if (!frame.isNull()) frames.push_back({generation, frame.size()});
    }
    void playbackEnded(uint64_t generation) override { ends.push_back(generation); }
    void playbackFailed(uint64_t generation, const QString&) override { failures.push_back(generation); }

    struct Frame {
        uint64_t generation;
        QSize size;
    };
    std::vector<Frame> frames;
    std::vector<uint64_t> ends;
    std::vector<uint64_t> failures;
};

class QtPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication(); // media objects need the application object first
        layer = std::make_unique<QtPlaybackLayer>();
        layer->setListener(&recorder);
    }
    void TearDown() override { layer.reset(); }

    // Runs the main loop for that long, for what must not happen meanwhile.
    static void runFor(int ms) {
        test::processEventsUntil([] { return false; }, ms);
    }

    QTemporaryDir dir;
    Recorder recorder;
    std::unique_ptr<QtPlaybackLayer> layer;
};

TEST_F(QtPlayback, OneEndPerSourceAndNoneWhileLooping) {
    const QString clip = makeClip(dir, "clip.mp4", 1.0);
    ASSERT_FALSE(clip.isEmpty());

    const uint64_t first = layer->open(clip);
    EXPECT_EQ(layer->generation(), first);
    layer->play();
    ASSERT_TRUE(test::processEventsUntil([&] { return !recorder.ends.empty(); }, 10000));
    EXPECT_EQ(recorder.ends, std::vector<uint64_t>{first});
    ASSERT_FALSE(recorder.frames.empty());
    EXPECT_EQ(recorder.frames.back().generation, first);
    EXPECT_EQ(recorder.frames.back().size, QSize(320, 240));
    EXPECT_FALSE(layer->isMuted());
    runFor(300);
    EXPECT_EQ(recorder.ends.size(), 1u);

    // Looping: the position comes round to the start again, and no end is told.
    const uint64_t second = layer->open(clip);
    EXPECT_GT(second, first);
    layer->setLooping(true);
    layer->play();
    qint64 furthest = 0;
    bool cameRound = false;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            const qint64 at = layer->position();
            if (furthest > 700 && at < 300) cameRound = true;
            furthest = std::max(furthest, at);
            return cameRound;
        },
        10000));
    runFor(200);
    EXPECT_EQ(recorder.ends.size(), 1u);
    EXPECT_EQ(recorder.frames.back().generation, second);

    // Unloaded, nothing more is told.
    layer->unload();
    EXPECT_GT(layer->generation(), second);
    const size_t frames = recorder.frames.size();
    runFor(200);
    EXPECT_EQ(recorder.frames.size(), frames);
    EXPECT_TRUE(recorder.failures.empty());
}

TEST_F(QtPlayback, BackGoesBackAndHoldsAtTheStart) {
    const QString clip = makeClip(dir, "clip2.mp4", 2.0);
    ASSERT_FALSE(clip.isEmpty());
    layer->open(clip);
    layer->play();
    ASSERT_TRUE(test::processEventsUntil([&] { return layer->position() >= 900; }, 10000));

    layer->setRate(-4.0);
    EXPECT_EQ(layer->rate(), -4.0);
    EXPECT_TRUE(layer->isMuted());
    const qint64 from = layer->position();
    const size_t framesBefore = recorder.frames.size();
    qint64 lowest = from;
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            lowest = std::min(lowest, layer->position());
            return lowest == 0;
        },
        10000));
    EXPECT_GT(recorder.frames.size(), framesBefore); // each step back shows its picture
    runFor(400);
    EXPECT_EQ(layer->position(), 0); // held at the first picture
    EXPECT_TRUE(recorder.ends.empty());

    // Forward again: fast and silent, then normal speed with sound.
    layer->setRate(4.0);
    EXPECT_TRUE(layer->isMuted());
    ASSERT_TRUE(test::processEventsUntil([&] { return layer->position() > 0; }, 10000));
    layer->setRate(1.0);
    EXPECT_FALSE(layer->isMuted());
}

TEST_F(QtPlayback, AFileThatIsNoMovieIsToldOnce) {
    const QString path = dir.filePath("notes.mp4");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    const uint64_t generation = layer->open(path);
    layer->play();
    ASSERT_TRUE(test::processEventsUntil([&] { return !recorder.failures.empty(); }, 10000));
    runFor(200);
    EXPECT_EQ(recorder.failures, std::vector<uint64_t>{generation});
    EXPECT_TRUE(recorder.ends.empty());
    EXPECT_TRUE(recorder.frames.empty());
}

} // namespace
