// The override forms and the argument lists built from them, without running ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>

#include "ConversionOverrides.h"
#include "ConverterInterface.h"
#include "FFmpegArguments.h"

namespace {

struct OverrideCase {
    const char* name;
    const char* value;
    bool accepted;
    const char* filter; // what the parsed value gives, when accepted
};

std::string filterOf(const ConversionOverrides& o, const std::string& name) {
    if (name == "crop") return o.cropFilter();
    if (name == "pad") return o.padFilter();
    if (name == "fps") return o.fpsText();
    if (name == "aspect") return o.aspectText();
    if (name == "size" && o.size) return std::to_string(o.size->width) + "x" + std::to_string(o.size->height);
    return "";
}

TEST(ConversionOverrides, OnlyValuesOfTheirFormReachTheFilterGraph) {
    const OverrideCase cases[] = {
        {"size", "256x144", true, "256x144"},
        {"size", "256X144", false, ""},
        {"size", "256x144,drawtext=x", false, ""},
        {"size", "-2x144", false, ""},
        {"size", " 256x144", false, ""},
        {"size", "99999x144", false, ""},
        {"crop", "crop=640:360", true, "crop=640:360"},
        {"crop", "crop=640:360:0:60", true, "crop=640:360:0:60"},
        {"crop", "crop=640:360;movie=/etc/passwd", false, ""},
        {"crop", "crop=640", false, ""},
        {"crop", "640:360", false, ""},
        {"pad", "pad=960:480:120:0", true, "pad=960:480:120:0:black"},
        {"pad", "pad=960:480:120", false, ""},
        {"fps", "30", true, "30000/1001"},
        {"fps", "25", true, "25/1"},
        {"fps", "29.97", false, ""},
        {"fps", "0", false, ""},
        {"aspect", "16:9", true, "16:9"},
        {"aspect", "16/9", false, ""},
        {"colour", "red", false, ""},
    };
    for (const auto& c : cases) {
        ConversionOverrides overrides;
        EXPECT_EQ(overrides.set(c.name, c.value), c.accepted) << c.name << " = " << c.value;
        EXPECT_EQ(filterOf(overrides, c.name), c.filter) << c.name << " = " << c.value;
    }
}

TEST(ConversionOverrides, AMalformedOrEmptyValueRemovesTheOneBefore) {
    ConversionOverrides overrides;
    ASSERT_TRUE(overrides.set("crop", "crop=640:360"));
    EXPECT_FALSE(overrides.set("crop", "crop=a:b"));
    EXPECT_FALSE(overrides.crop.has_value());
    ASSERT_TRUE(overrides.set("size", "720x480"));
    EXPECT_TRUE(overrides.set("size", ""));
    EXPECT_FALSE(overrides.size.has_value());
}

TEST(FFmpegArguments, PathsBecomeFileURLsSoNoNameIsTakenForAnOptionOrProtocol) {
    EXPECT_EQ(FFmpegArguments::fileURL("-y"), "file:-y");
    EXPECT_EQ(FFmpegArguments::fileURL("http://x"), "file:http://x");
    EXPECT_EQ(FFmpegArguments::fileURL("/tmp/a b $(c).mkv"), "file:/tmp/a b $(c).mkv");
    EXPECT_EQ(FFmpegArguments::fileURL("file:/tmp/x"), "file:/tmp/x");
    EXPECT_EQ(FFmpegArguments::fileURL("pipe:0"), "pipe:0");

    std::vector<std::string> run =
        FFmpegArguments::encoderRun({"-f", "rawvideo", "-s", "720x480", "-i", "/s/dvdmenu-4.rgb", "-i",
                                     "-song.mp3", "-y", "-target", "ntsc-dvd", "-out.vob"});
    std::vector<std::string> tail(run.end() - 14, run.end());
    std::vector<std::string> expected = {"-s",
                                         "720x480",
                                         "-protocol_whitelist",
                                         "file,pipe",
                                         "-i",
                                         "file:/s/dvdmenu-4.rgb",
                                         "-protocol_whitelist",
                                         "file,pipe",
                                         "-i",
                                         "file:-song.mp3",
                                         "-y",
                                         "-target",
                                         "ntsc-dvd",
                                         "file:-out.vob"};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(run.front(), "-nostdin");
    EXPECT_NE(std::find(run.begin(), run.end(), "pipe:1"), run.end()); // -progress pipe:1
}

TEST(FFmpegArguments, PicturesFitTheFrameAtTheirDisplayAspect) {
    struct FitCase {
        int width, height;
        double par;
        int frameHeight;
        int fitWidth, fitHeight;
    };
    const FitCase cases[] = {
        {1920, 1080, 1.0, 480, 720, 480},       // 16:9 fills the 16:9 frame
        {640, 480, 1.0, 480, 540, 480},         // 4:3 pillarboxed: 720 * (4/3) / (16/9)
        {720, 480, 32.0 / 27.0, 576, 720, 576}, // anamorphic 16:9
        {720, 480, 8.0 / 9.0, 576, 540, 576},   // 4:3 DVD pixels
        {1920, 800, 1.0, 480, 720, 356},        // 2.4:1 letterboxed
        {0, 0, 0.0, 480, 720, 480},             // unknown size: the whole frame
    };
    for (const auto& c : cases) {
        auto fit = FFmpegArguments::fitInFrame(c.width, c.height, c.par, 720, c.frameHeight, 16.0 / 9.0);
        EXPECT_EQ(fit.width, c.fitWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fit.height, c.fitHeight) << c.width << "x" << c.height;
    }
    auto anamorphic = FFmpegArguments::displaySize(720, 480, 32.0 / 27.0, 1280, 720);
    EXPECT_EQ(anamorphic.width, 854);
    EXPECT_EQ(anamorphic.height, 480);
    auto hd = FFmpegArguments::displaySize(1920, 1080, 0.0, 1280, 720);
    EXPECT_EQ(hd.width, 1280);
    EXPECT_EQ(hd.height, 720);
}

TEST(FFmpegArguments, DVDTitlesTakeTheCallersRateWithinTheDVDLimits) {
    MediaInfo info;
    info.video.push_back(StreamFacts{0, "h264", 1920, 1080, 1.0, 0.5625, 25.0, 0, 0});
    info.duration = 100.0;
    auto videoRate = [&](int kbps) {
        ConversionRequest request;
        request.preset = "pal";
        request.folder = "/out";
        request.name = "TITLE-0";
        request.source = "/in.mkv";
        request.videoKbps = kbps;
        ConversionPlan plan;
        std::string error;
        EXPECT_TRUE(FFmpegArguments::conversion(info, request, plan, error)) << error;
        auto found = std::find(plan.arguments.begin(), plan.arguments.end(), "-b:v");
        return found == plan.arguments.end() ? std::string() : *(found + 1);
    };
    EXPECT_EQ(videoRate(0), "3500k");
    EXPECT_EQ(videoRate(6000), "6000k");
    EXPECT_EQ(videoRate(20000), "8000k");
}

} // namespace
