// Job order, answers, stills, cancel, destruction and encoder runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "ConverterInterface.h"
#include "MediaFixtures.h"
#include "RecordingDelegate.h"

namespace {

using namespace std::chrono_literals;

// Width and height from a PNG's header chunk; 0 when the bytes are no PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto at = [&](size_t i) {
        return (uint32_t(uint8_t(bytes[i])) << 24) | (uint32_t(uint8_t(bytes[i + 1])) << 16) |
               (uint32_t(uint8_t(bytes[i + 2])) << 8) | uint32_t(uint8_t(bytes[i + 3]));
    };
    return {at(16), at(20)};
}

// Waits (bounded) until the predicate holds.
template <typename Predicate> bool eventually(Predicate predicate, std::chrono::milliseconds timeout = 30s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(ConverterJobs, StillsArePNGsInSquarePixelsAtTheDisplayAspect) {
    struct StillCase {
        std::string (*fixture)();
        uint32_t width, height;
    };
    const StillCase cases[] = {
        {MediaFixtures::hd25WithMP2, 1280, 720},
        {MediaFixtures::anamorphicAC3, 854, 480},
        {MediaFixtures::vga2997Silent, 640, 480},
    };
    std::string folder = MediaFixtures::newFolder("stills");
    int n = 0;
    for (const auto& c : cases) {
        std::string png = folder + "/tavlo-thumb-" + std::to_string(++n) + ".png";
        RecordingDelegate delegate;
        ConverterInterface converter(&delegate);
        converter.startRead(c.fixture());
        converter.startThumbnail(png);
        ASSERT_TRUE(delegate.waitFor(2));
        auto answers = delegate.all();
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[1].kind, RecordingDelegate::Thumbnail);
        EXPECT_FALSE(answers[1].error.has_value()) << answers[1].error->reason();
        auto size = pngSize(MediaFixtures::readFile(png));
        EXPECT_EQ(size.first, c.width) << png;
        EXPECT_EQ(size.second, c.height) << png;
    }
    EXPECT_EQ(MediaFixtures::list(folder).size(), 3u); // no temporary left beside them
}

TEST(ConverterJobs, EveryStartIsAnsweredExactlyOnceInOrder) {
    std::string folder = MediaFixtures::newFolder("order");
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    converter.startRead(MediaFixtures::songWithCover());
    converter.startThumbnail(folder + "/cover.png"); // no video: cover art is no movie
    converter.startRead(MediaFixtures::vga2997Silent());
    converter.startMatch("nosuch", folder, "A");
    converter.setLimit(0.4);
    converter.startMatch("pal", folder, "B");
    converter.startRead(folder + "/missing.avi");
    ASSERT_TRUE(delegate.waitFor(6));
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(converter.isBusy());
    auto answers = delegate.all();
    ASSERT_EQ(answers.size(), 6u);
    const RecordingDelegate::Kind kinds[] = {RecordingDelegate::Read,       RecordingDelegate::Thumbnail,
                                             RecordingDelegate::Read,       RecordingDelegate::Conversion,
                                             RecordingDelegate::Conversion, RecordingDelegate::Read};
    const bool failed[] = {false, true, false, true, false, true};
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].kind, kinds[i]) << i;
        EXPECT_EQ(answers[i].error.has_value(), failed[i]) << i;
        EXPECT_NE(answers[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(answers[1].error->code, kConverterNoVideo);
    EXPECT_EQ(converter.getFinalFile(), folder + "/B.vob");
}

// Starts the still from inside the read's answer, as the production does.
class ChainingDelegate : public RecordingDelegate {
public:
    std::string png;
    void finishedRead(ConverterInterface& converter, const ConverterError* error) override {
        RecordingDelegate::finishedRead(converter, error);
        if (!error) converter.startThumbnail(png);
    }
};

TEST(ConverterJobs, AnAnswerMayStartTheNextJob) {
    ChainingDelegate delegate;
    delegate.png = MediaFixtures::newFolder("chain") + "/tavlo-thumb-1.png";
    ConverterInterface converter(&delegate);
    converter.startRead(MediaFixtures::vga2997Silent());
    ASSERT_TRUE(delegate.waitFor(2));
    auto answers = delegate.all();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].kind, RecordingDelegate::Thumbnail);
    EXPECT_FALSE(answers[1].error.has_value()) << answers[1].error->reason();
    EXPECT_EQ(pngSize(MediaFixtures::readFile(delegate.png)).first, 640u);
}

TEST(ConverterJobs, CancelStopsTheConversionWithOneCancelledAnswer) {
    std::string folder = MediaFixtures::newFolder("cancel");
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    ASSERT_TRUE(converter.blockingRead(MediaFixtures::longSmall()));
    converter.startMatch("ntsc", folder, "TITLE-0");
    converter.startMatch("pal", folder, "TITLE-1"); // waiting behind it: cancelled too
    ASSERT_TRUE(eventually([&] { return converter.getProgress() > 0.0; }));
    double progress = converter.getProgress();
    EXPECT_LT(progress, 1.0);
    converter.cancelConversion();
    ASSERT_TRUE(delegate.waitFor(2, 10s));
    std::this_thread::sleep_for(100ms);
    auto answers = delegate.all();
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer.error.has_value());
        EXPECT_EQ(answer.error->code, kConverterCancelled);
        EXPECT_NE(answer.error->reason().find(MediaFixtures::longSmall()), std::string::npos);
    }
    EXPECT_EQ(converter.getFinalFile(), "");
    EXPECT_TRUE(MediaFixtures::list(folder).empty()); // the partial title is gone
}

TEST(ConverterJobs, CancelReachesAConversionBlockedOnAPipeNobodyReads) {
    std::string folder = MediaFixtures::newFolder("deadpipe");
    std::string pipe = folder + "/dvdmovie-1.rgb";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0777), 0);
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    ASSERT_TRUE(converter.blockingRead(MediaFixtures::vga2997Silent()));
    converter.setOverride("64x48", "size");
    converter.startMatch("menu", folder, "dvdmovie-1");
    std::this_thread::sleep_for(200ms); // ffmpeg now waits in open() for a reader
    converter.cancelConversion();
    ASSERT_TRUE(delegate.waitFor(1, 10s));
    auto answers = delegate.all();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].error.has_value());
    EXPECT_EQ(answers[0].error->code, kConverterCancelled);
    EXPECT_TRUE(MediaFixtures::exists(pipe)); // the caller's pipe is left alone
}

TEST(ConverterJobs, ABusyConverterDestroyedStopsItsChildAndNeverAnswers) {
    std::string folder = MediaFixtures::newFolder("destroy");
    RecordingDelegate delegate;
    {
        ConverterInterface converter(&delegate);
        ASSERT_TRUE(converter.blockingRead(MediaFixtures::longSmall()));
        converter.startMatch("ntsc", folder, "TITLE-0");
        converter.startThumbnail(folder + "/later.png");
        ASSERT_TRUE(eventually([&] { return converter.getProgress() > 0.0; }));
    }
    EXPECT_EQ(delegate.count(), 0u);
    EXPECT_TRUE(MediaFixtures::list(folder).empty());
}

// Destroys its converter from inside the converter's own answer.
class SelfDestroyingDelegate : public ConverterDelegate {
public:
    std::mutex gate; // held by the test while it starts the jobs, and by the answer
    std::unique_ptr<ConverterInterface> converter;
    std::atomic<int> answers{0};
    void finishedRead(ConverterInterface&, const ConverterError*) override {
        std::lock_guard<std::mutex> guard(gate);
        converter.reset();
        ++answers;
    }
    void finishedConversion(ConverterInterface&, const ConverterError*) override { ++answers; }
};

TEST(ConverterJobs, AConverterMayBeDestroyedInItsOwnAnswer) {
    SelfDestroyingDelegate delegate;
    {
        std::lock_guard<std::mutex> guard(delegate.gate);
        delegate.converter = std::make_unique<ConverterInterface>(&delegate);
        delegate.converter->startRead(MediaFixtures::vga2997Silent());
        delegate.converter->startMatch("pal", MediaFixtures::folder(), "never");
    }
    ASSERT_TRUE(eventually([&] { return delegate.answers.load() > 0; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(delegate.answers.load(), 1); // the conversion behind it was dropped unanswered
    EXPECT_FALSE(MediaFixtures::exists(MediaFixtures::folder() + "/never.vob"));
    std::lock_guard<std::mutex> guard(delegate.gate);
    EXPECT_EQ(delegate.converter, nullptr);
}

TEST(ConverterJobs, AnEncoderRunReadsFramesFromAPipeAndReportsItsExit) {
    std::string folder = MediaFixtures::newFolder("encoder");
    std::string pipe = folder + "/dvdmenu-4.rgb";
    std::string output = folder + "/-MENU.VOB";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0777), 0);
    ConverterInterface converter;
    EXPECT_TRUE(converter.waitFFMPEG().has_value()); // nothing started yet
    ASSERT_TRUE(converter.startFFMPEG({"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "720x480", "-i", pipe,
                                       "-y", "-aspect", "16:9", "-target", "ntsc-dvd", output}));
    EXPECT_TRUE(converter.isFFMPEGRunning());
    {
        int out = open(pipe.c_str(), O_WRONLY);
        ASSERT_GE(out, 0);
        std::string frame(720 * 480 * 3, '\x40');
        for (int i = 0; i < 15; ++i)
            ASSERT_EQ(write(out, frame.data(), frame.size()), ssize_t(frame.size()));
        close(out);
    }
    auto result = converter.waitFFMPEG();
    EXPECT_FALSE(result.has_value()) << result->reason();
    EXPECT_FALSE(converter.isFFMPEGRunning());
    auto probe = MediaFixtures::probe(output);
    ASSERT_NE(probe.stream("video"), nullptr);
    EXPECT_EQ(probe.stream("video")->at("codec_name"), "mpeg2video");
    EXPECT_NE(probe.stream("data"), nullptr);

    // A second run on the same converter, which fails: its messages come back.
    ASSERT_TRUE(converter.startFFMPEG(
        {"-f", "rawvideo", "-s", "720x480", "-i", folder + "/absent.rgb", folder + "/x.vob"}));
    result = converter.waitFFMPEG();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->code, kConverterToolFailed);
    EXPECT_NE(result->reason().find("absent.rgb"), std::string::npos) << result->reason();
}

TEST(ConverterJobs, CancelEndsAnEncoderRunWaitingForItsInput) {
    std::string folder = MediaFixtures::newFolder("encodercancel");
    std::string pipe = folder + "/dvdmenu-1.rgb";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0777), 0);
    ConverterInterface converter;
    ASSERT_TRUE(converter.startFFMPEG({"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "720x480", "-i", pipe,
                                       "-target", "pal-dvd", folder + "/M.VOB"}));
    converter.cancelConversion();
    auto result = converter.waitFFMPEG();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->code, kConverterCancelled);
}

} // namespace

TEST(ConverterJobs, TheCommandLogSeesEveryRunWithItsWholeArgumentVector) {
    std::string folder = MediaFixtures::newFolder("commandlog");
    std::mutex seenLock;
    std::vector<std::vector<std::string>> seen;
    ConverterInterface::setCommandLog([&](const std::vector<std::string>& argv) {
        std::lock_guard<std::mutex> guard(seenLock);
        seen.push_back(argv);
    });
    ConverterInterface converter;
    converter.setFFmpegPath("ffmpeg");
    ASSERT_TRUE(converter.startFFMPEG(
        {"-f", "rawvideo", "-s", "2x2", "-i", folder + "/absent.rgb", folder + "/x.vob"}));
    EXPECT_TRUE(converter.waitFFMPEG().has_value());
    ConverterInterface::setCommandLog({});
    ASSERT_TRUE(converter.startFFMPEG(
        {"-f", "rawvideo", "-s", "2x2", "-i", folder + "/absent.rgb", folder + "/x.vob"}));
    converter.waitFFMPEG();

    std::lock_guard<std::mutex> guard(seenLock);
    ASSERT_EQ(seen.size(), 1u) << "nothing is told once the log is taken away";
    const std::vector<std::string>& argv = seen.front();
    ASSERT_GE(argv.size(), 3u);
    EXPECT_EQ(argv.front(), "ffmpeg");
    EXPECT_NE(std::find(argv.begin(), argv.end(), "file:" + folder + "/absent.rgb"), argv.end());
    EXPECT_EQ(argv.back(), "file:" + folder + "/x.vob");
}
