// Reading stream facts through libavformat, against files ffmpeg made.
#include <gtest/gtest.h>

#include <fstream>

#include "ConverterInterface.h"
#include "MediaFixtures.h"
#include "RecordingDelegate.h"

namespace {

struct ReadCase {
    const char* label;
    std::string (*fixture)();
    int videoStreams, audioStreams;
    int width, height;
    double dar, par, fps;
    const char* videoCodec;
    const char* audioCodec;
    double duration;
};

TEST(ConverterRead, StreamFactsOfMadeFiles) {
    const ReadCase cases[] = {
        {"1920x1080 at 25 with mp2", MediaFixtures::hd25WithMP2, 1, 1, 1920, 1080, 0.5625, 1.0, 25.0, "h264",
         "mp2", 2.0},
        {"640x480 at 29.97, no audio", MediaFixtures::vga2997Silent, 1, 0, 640, 480, 0.75, 1.0,
         30000.0 / 1001, "mpeg4", "", 2.0},
        {"anamorphic 16:9 DVD picture", MediaFixtures::anamorphicAC3, 1, 1, 720, 480, 0.5625, 32.0 / 27,
         30000.0 / 1001, "mpeg2video", "ac3", 2.0},
        {"song with cover art", MediaFixtures::songWithCover, 0, 1, 0, 0, 0.0, 0.0, 0.0, "", "mp3", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ConverterInterface converter;
        ASSERT_TRUE(converter.blockingRead(c.fixture()));
        EXPECT_FALSE(converter.readError().has_value());
        EXPECT_EQ(converter.videoStreamCount(), c.videoStreams);
        EXPECT_EQ(converter.audioStreamCount(), c.audioStreams);
        EXPECT_EQ(converter.videoWidth(0), c.width);
        EXPECT_EQ(converter.videoHeight(0), c.height);
        EXPECT_NEAR(converter.videoDAR(0), c.dar, 1e-4);
        EXPECT_NEAR(converter.videoPAR(0), c.par, 1e-4);
        EXPECT_NEAR(converter.videoFPS(0), c.fps, 1e-3);
        EXPECT_EQ(converter.videoCodec(0), c.videoCodec);
        EXPECT_EQ(converter.audioCodec(0), c.audioCodec);
        EXPECT_NEAR(converter.getDuration(), c.duration, 0.15);
        // Indexes beyond the streams answer nothing rather than another stream's facts.
        EXPECT_EQ(converter.videoWidth(1), 0);
        EXPECT_EQ(converter.audioCodec(-1), "");
    }
}

TEST(ConverterRead, AStreamWithoutADecoderIsNamedByItsFourcc) {
    // An AVI whose codec tag no decoder knows: made by renaming the tag of a valid one.
    std::string valid = MediaFixtures::make(
        "tagged.avi", {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "mpeg4"});
    std::string bytes = MediaFixtures::readFile(valid);
    for (size_t at = bytes.find("FMP4"); at != std::string::npos; at = bytes.find("FMP4", at))
        bytes.replace(at, 4, "abcd");
    std::string odd = MediaFixtures::folder() + "/odd.avi";
    std::ofstream(odd, std::ios::binary) << bytes;

    ConverterInterface converter;
    ASSERT_TRUE(converter.blockingRead(odd));
    EXPECT_EQ(converter.videoStreamCount(), 1);
    EXPECT_EQ(converter.videoCodec(0), "none (abcd)");
}

TEST(ConverterRead, UnreadableFilesFailWithAReasonNamingTheFile) {
    std::string folder = MediaFixtures::newFolder("unreadable");
    std::string text = folder + "/notes.mov";
    std::ofstream(text) << "These are not the frames you are looking for.\n";
    std::string empty = folder + "/empty.mp4";
    std::ofstream(empty).flush();
    std::string truncated = folder + "/truncated.mkv";
    std::ofstream(truncated, std::ios::binary)
        << MediaFixtures::readFile(MediaFixtures::hd25WithMP2()).substr(0, 40);
    const std::string paths[] = {folder + "/missing.mkv", text, empty, truncated, folder};

    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        // The blocking read, after a good read, drops the facts of that one.
        ConverterInterface blocking;
        ASSERT_TRUE(blocking.blockingRead(MediaFixtures::vga2997Silent()));
        EXPECT_FALSE(blocking.blockingRead(path));
        EXPECT_EQ(blocking.videoStreamCount(), 0);
        EXPECT_EQ(blocking.getDuration(), 0.0);
        ASSERT_TRUE(blocking.readError().has_value());

        RecordingDelegate delegate;
        ConverterInterface converter(&delegate);
        converter.startRead(path);
        ASSERT_TRUE(delegate.waitFor(1));
        auto answers = delegate.all();
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers[0].error.has_value());
        const ConverterError& error = *answers[0].error;
        EXPECT_EQ(error.domain, kConverterErrorDomain);
        EXPECT_EQ(error.code, kConverterReadFailed);
        EXPECT_NE(error.reason().find(path), std::string::npos) << error.reason();
        EXPECT_EQ(error.userInfo.at(kConverterFileKey), path);
    }
}

TEST(ConverterRead, StartReadAnswersOnceOnTheConvertersThread) {
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    converter.startRead(MediaFixtures::hd25WithMP2());
    ASSERT_TRUE(delegate.waitFor(1));
    auto answers = delegate.all();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, RecordingDelegate::Read);
    EXPECT_FALSE(answers[0].error.has_value());
    EXPECT_NE(answers[0].thread, std::this_thread::get_id());
    EXPECT_EQ(converter.videoWidth(0), 1920);
}

} // namespace
