// Conversions by preset, judged by ffprobe and by the bytes of the output.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>

#include <cstdint>
#include <thread>

#include "ConverterInterface.h"
#include "MediaFixtures.h"
#include "RecordingDelegate.h"
#include "TestApplication.h"

namespace {

// One conversion answered once, successfully; the output path.
std::string convert(ConverterInterface& converter, RecordingDelegate& delegate, const std::string& preset,
                    const std::string& folder, const std::string& name) {
    size_t before = delegate.count();
    converter.startMatch(preset, folder, name);
    EXPECT_TRUE(delegate.waitFor(before + 1));
    auto answers = delegate.all();
    EXPECT_EQ(answers.size(), before + 1);
    EXPECT_EQ(answers.back().kind, RecordingDelegate::Conversion);
    EXPECT_FALSE(answers.back().error.has_value()) << answers.back().error->reason();
    return converter.getFinalFile();
}

double number(const std::map<std::string, std::string>& entries, const std::string& key) {
    auto found = entries.find(key);
    return found == entries.end() ? -1.0 : std::atof(found->second.c_str());
}

// Every 2048-byte sector of a DVD title is one pack: it starts with a pack header.
void expectWholePacks(const std::string& bytes) {
    ASSERT_GT(bytes.size(), 0u);
    ASSERT_EQ(bytes.size() % 2048, 0u);
    const std::string packStart("\x00\x00\x01\xBA", 4);
    for (size_t sector = 0; sector < bytes.size(); sector += 2048)
        ASSERT_EQ(bytes.compare(sector, 4, packStart), 0) << "sector " << sector / 2048;
}

struct TitleCase {
    const char* label;
    std::string (*fixture)();
    const char* preset;
    int height;
    const char* frameRate;
    const char* audioCodec; // nullptr: no audio stream
    double limit;           // 0: the whole source
};

TEST(ConverterConversion, DVDTitlesAreMPEG2ProgramStreamsWithNavigationPacks) {
    const TitleCase cases[] = {
        {"HD with mp2 to NTSC", MediaFixtures::hd25WithMP2, "ntsc", 480, "30000/1001", "mp2", 0.0},
        {"silent VGA to PAL", MediaFixtures::vga2997Silent, "pal", 576, "25/1", nullptr, 0.0},
        {"anamorphic with AC-3 to PAL, limited", MediaFixtures::anamorphicAC3, "pal", 576, "25/1", "ac3",
         1.2},
    };
    std::string folder = MediaFixtures::newFolder("titles");
    int number_ = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingDelegate delegate;
        ConverterInterface converter(&delegate);
        ASSERT_TRUE(converter.blockingRead(c.fixture()));
        double source = converter.getDuration();
        converter.setOverride("16:9", "aspect");
        converter.setLimit(c.limit);
        std::string output =
            convert(converter, delegate, c.preset, folder, "TITLE-" + std::to_string(number_++));
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(converter.getProgress(), 1.0);

        auto probe = MediaFixtures::probe(output);
        auto* video = probe.stream("video");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->at("codec_name"), "mpeg2video");
        EXPECT_EQ(video->at("width"), "720");
        EXPECT_EQ(video->at("height"), std::to_string(c.height));
        EXPECT_EQ(video->at("display_aspect_ratio"), "16:9");
        EXPECT_EQ(video->at("r_frame_rate"), c.frameRate);
        auto* data = probe.stream("data");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->at("codec_name"), "dvd_nav_packet");
        auto* audio = probe.stream("audio");
        if (c.audioCodec) {
            ASSERT_NE(audio, nullptr);
            EXPECT_EQ(audio->at("codec_name"), c.audioCodec);
            EXPECT_EQ(audio->at("sample_rate"), "48000");
        } else {
            EXPECT_EQ(audio, nullptr);
        }
        double expected = c.limit > 0.0 ? c.limit : source;
        double duration = number(probe.format, "duration");
        EXPECT_NEAR(duration, expected, 0.2);

        std::string bytes = MediaFixtures::readFile(output);
        expectWholePacks(bytes);
        // What the capacity gauge calls a full disc must fit: 9000 s on 2,295,104 sectors.
        EXPECT_LT(bytes.size() * 8.0 / duration, 4700372992.0 * 8 / 9000);
    }
    for (const auto& name : MediaFixtures::list(folder))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

// The luma plane of the first frame of a movie, decoded by ffmpeg.
std::string firstFrameLuma(const std::string& movie) {
    std::string gray = movie + ".gray";
    ToolResult decoded =
        MediaFixtures::run("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", "file:" + movie, "-frames:v",
                                      "1", "-f", "rawvideo", "-pix_fmt", "gray", "-y", "file:" + gray});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.messages;
    return MediaFixtures::readFile(gray);
}

TEST(ConverterConversion, TheSizeRectangleSitsCentredInTheFrameWithBlackBars) {
    // A white 4:3 movie in the 16:9 NTSC frame, with the overrides the production gives it: the
    // picture spans x 90 to 630.
    std::string white = MediaFixtures::make(
        "white43.avi",
        {"-f", "lavfi", "-i", "color=c=white:size=640x480:rate=25:duration=1", "-c:v", "mpeg4"});
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    ASSERT_TRUE(converter.blockingRead(white));
    ASSERT_TRUE(converter.setOverride("540x480", "size"));
    ASSERT_TRUE(converter.setOverride("pad=854:480:107:0", "pad"));
    ASSERT_TRUE(converter.setOverride("16:9", "aspect"));
    std::string output =
        convert(converter, delegate, "ntsc", MediaFixtures::newFolder("pillarbox"), "TITLE-0");
    ASSERT_FALSE(output.empty());
    std::string luma = firstFrameLuma(output);
    ASSERT_EQ(luma.size(), 720u * 480);
    const int columns[] = {40, 84, 96, 360, 624, 636, 680};
    const bool bright[] = {false, false, true, true, true, false, false};
    for (size_t i = 0; i < std::size(columns); ++i) {
        int value = static_cast<unsigned char>(luma[240 * 720 + columns[i]]);
        if (bright[i])
            EXPECT_GT(value, 200) << "x " << columns[i];
        else
            EXPECT_LT(value, 24) << "x " << columns[i];
    }
}

TEST(ConverterConversion, PreviewIsH264WithAACInMP4) {
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    ASSERT_TRUE(converter.blockingRead(MediaFixtures::anamorphicAC3()));
    converter.setLimit(1.0);
    std::string output =
        convert(converter, delegate, "preview", MediaFixtures::newFolder("preview"), "tavlo-preview-1");
    EXPECT_EQ(output.substr(output.size() - 4), ".mp4");
    auto probe = MediaFixtures::probe(output);
    auto* video = probe.stream("video");
    auto* audio = probe.stream("audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->at("codec_name"), "h264");
    EXPECT_EQ(video->at("pix_fmt"), "yuv420p");
    EXPECT_EQ(video->at("width"), "854"); // square pixels at the source's 16:9
    EXPECT_EQ(video->at("height"), "480");
    EXPECT_EQ(audio->at("codec_name"), "aac");
    EXPECT_NEAR(number(probe.format, "duration"), 1.0, 0.2);

    // The preview player is Qt Multimedia: it must take the file as playable video.
    testApplication(); // before any Qt Multimedia object
    QMediaPlayer player;
    QAudioOutput sound;
    player.setAudioOutput(&sound);
    QVideoSink frames;
    player.setVideoSink(&frames);
    player.setSource(QUrl::fromLocalFile(QString::fromStdString(output)));
    ASSERT_TRUE(spinUntil(
        [&] {
            auto status = player.mediaStatus();
            return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia;
        },
        10000));
    EXPECT_EQ(player.mediaStatus(), QMediaPlayer::LoadedMedia) << player.errorString().toStdString();
    EXPECT_TRUE(player.hasVideo());
    EXPECT_TRUE(player.hasAudio());
}

TEST(ConverterConversion, MenuFramesAreRawRGBAtTheSizeAndRate) {
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    ASSERT_TRUE(converter.blockingRead(MediaFixtures::vga2997Silent()));
    ASSERT_TRUE(converter.setOverride("64x36", "size"));
    ASSERT_TRUE(converter.setOverride("25", "fps"));
    ASSERT_TRUE(converter.setOverride("crop=640:360", "crop"));
    converter.setVideoOnly(true);
    converter.setLimit(1.0);
    std::string folder = MediaFixtures::newFolder("menu");
    std::string output = convert(converter, delegate, "menu", folder, "dvdmovie-1");
    EXPECT_EQ(output, folder + "/dvdmovie-1.rgb");
    EXPECT_EQ(MediaFixtures::readFile(output).size(), 25u * 64 * 36 * 3);
}

TEST(ConverterConversion, MenuFramesGoStraightIntoAPipeWhoseReaderMayLeaveEarly) {
    std::string folder = MediaFixtures::newFolder("menupipe");
    std::string pipe = folder + "/dvdmovie-2.rgb";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0777), 0);
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    ASSERT_TRUE(converter.blockingRead(MediaFixtures::hd25WithMP2()));
    ASSERT_TRUE(converter.setOverride("32x18", "size"));
    ASSERT_TRUE(converter.setOverride("30", "fps"));
    converter.startMatch("menu", folder, "dvdmovie-2");

    // Like the motion menu: take ten frames, then close the pipe.
    const size_t frame = 32 * 18 * 3;
    std::string taken;
    {
        FILE* in = fopen(pipe.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::string buffer(frame, '\0');
        for (int i = 0; i < 10 && fread(buffer.data(), 1, frame, in) == frame; ++i)
            taken += buffer;
        fclose(in);
    }
    EXPECT_EQ(taken.size(), 10 * frame);
    EXPECT_NE(taken.find_first_not_of('\0'), std::string::npos);
    ASSERT_TRUE(delegate.waitFor(1));
    auto answers = delegate.all();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].error.has_value()) << answers[0].error->reason();
    struct stat info;
    ASSERT_EQ(stat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)); // still the caller's pipe, never replaced
}

TEST(ConverterConversion, NamesThatAShellWouldMisreadWork) {
    std::string folder = MediaFixtures::newFolder("-odd folder 'q' \"dq\" $(touch pwned)");
    std::string source = folder + "/-movie $(touch pwned) 'it''s'.mkv";
    ToolResult copied = MediaFixtures::run("cp", {"--", MediaFixtures::vga2997Silent(), source});
    ASSERT_EQ(copied.exitCode, 0) << copied.messages;

    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    converter.startRead(source);
    converter.startThumbnail(folder + "/-thumb $(x).png");
    converter.setLimit(0.5);
    converter.startMatch("pal", folder, "-TITLE 'x' $(y)");
    ASSERT_TRUE(delegate.waitFor(3));
    for (const auto& answer : delegate.all())
        EXPECT_FALSE(answer.error.has_value()) << answer.error->reason();
    EXPECT_TRUE(MediaFixtures::exists(folder + "/-thumb $(x).png"));
    EXPECT_EQ(converter.getFinalFile(), folder + "/-TITLE 'x' $(y).vob");
    EXPECT_TRUE(MediaFixtures::exists(converter.getFinalFile()));
    EXPECT_FALSE(MediaFixtures::exists("pwned"));
    EXPECT_FALSE(MediaFixtures::exists(folder + "/pwned"));
}

struct FailureCase {
    const char* label;
    const char* ffmpeg; // program to run
    const char* preset;
    const char* folder;   // under the test folder; nullptr: one that does not exist
    const char* override; // a crop override, or nullptr
    int code;
    const char* inReason; // text the reason carries beside the file name
};

TEST(ConverterConversion, FailuresAnswerOnceWithAReasonAndLeaveNoOutput) {
    const FailureCase cases[] = {
        {"ffmpeg missing", "/nonexistent/ffmpeg", "ntsc", "f1", nullptr, kConverterToolFailed,
         "could not be started"},
        {"unknown preset", "ffmpeg", "secam", "f2", nullptr, kConverterBadRequest, "unknown preset 'secam'"},
        {"crop larger than the picture", "ffmpeg", "ntsc", "f3", "crop=1280:720", kConverterBadRequest,
         "crop"},
        {"output folder missing", "ffmpeg", "pal", nullptr, nullptr, kConverterToolFailed, "ffmpeg: "},
    };
    std::string source = MediaFixtures::vga2997Silent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string folder =
            c.folder ? MediaFixtures::newFolder(c.folder) : MediaFixtures::folder() + "/absent";
        RecordingDelegate delegate;
        ConverterInterface converter(&delegate);
        converter.setFFmpegPath(c.ffmpeg);
        ASSERT_TRUE(converter.blockingRead(source));
        if (c.override) {
            ASSERT_TRUE(converter.setOverride(c.override, "crop"));
        }
        converter.startMatch(c.preset, folder, "TITLE-0");
        ASSERT_TRUE(delegate.waitFor(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // room for a wrong second answer
        auto answers = delegate.all();
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers[0].error.has_value());
        const ConverterError& error = *answers[0].error;
        EXPECT_EQ(error.code, c.code);
        EXPECT_NE(error.reason().find(source), std::string::npos) << error.reason();
        EXPECT_NE(error.reason().find(c.inReason), std::string::npos) << error.reason();
        EXPECT_EQ(converter.getFinalFile(), "");
        if (c.folder) {
            EXPECT_TRUE(MediaFixtures::list(folder).empty());
        }
    }
}

TEST(ConverterConversion, AWriteThatRunsOutOfRoomLeavesNoPartOfTheTitle) {
    // The file size limit, which the child inherits, stands in for a full disk.
    std::string source = MediaFixtures::longSmall();
    std::string folder = MediaFixtures::newFolder("full");
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    ASSERT_TRUE(converter.blockingRead(source));
    rlimit size{}, core{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &size), 0);
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
    rlimit small = size;
    small.rlim_cur = 256 * 1024;
    rlimit noCore = core;
    noCore.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    converter.startMatch("ntsc", folder, "TITLE-0");
    bool answered = delegate.waitFor(1);
    setrlimit(RLIMIT_FSIZE, &size);
    setrlimit(RLIMIT_CORE, &core);
    ASSERT_TRUE(answered);
    auto answers = delegate.all();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].error.has_value());
    EXPECT_EQ(answers[0].error->code, kConverterToolFailed);
    EXPECT_NE(answers[0].error->reason().find(source), std::string::npos) << answers[0].error->reason();
    EXPECT_EQ(converter.getFinalFile(), "");
    EXPECT_TRUE(MediaFixtures::list(folder).empty());
}

TEST(ConverterConversion, AConversionWithoutAReadFileFailsClearly) {
    RecordingDelegate delegate;
    ConverterInterface converter(&delegate);
    converter.startMatch("ntsc", MediaFixtures::folder(), "TITLE-0");
    ASSERT_TRUE(delegate.waitFor(1));
    auto answers = delegate.all();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].error.has_value());
    EXPECT_EQ(answers[0].error->code, kConverterBadRequest);
}

} // namespace
