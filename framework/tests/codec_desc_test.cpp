// The codec descriptors and their records, and the AVCHD attribute texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "audio_desc.h"
#include "avchd_strings.h"
#include "codec_info.h"
#include "movie_desc.h"
#include "video_desc.h"

namespace {

JXCodecInfo audioRecord(const char* name, uint32_t audioA, uint32_t audioB, int shared) {
    JXCodecInfo info{};
    std::snprintf(info.name, sizeof(info.name), "%s", name);
    std::snprintf(info.label, sizeof(info.label), "%s", "English");
    info.audioA = audioA;
    info.audioB = audioB;
    info.shared = shared;
    info.rateThousandths = 48000000;
    return info;
}

TEST(JXAudioDesc, CodecFollowsTheWholeNameWhateverItsCase) {
    const struct {
        const char* name;
        int codec;
    } cases[] = {
        {"AC3", 2}, {"ac3", 2}, {"SOWT", 3}, {"twos", 5}, {"lpcm", 4},  {"LpCm", 4}, {"ADPCM", 6},
        {"MS", 6},  {"ms", 6},  {"AC3 ", 8}, {"AC", 8},   {"lpcm2", 8}, {"", 8},     {"aac", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JXCodecInfo info = audioRecord(c.name, 2, 16, 0);
        JXAudioDesc audio(info);
        EXPECT_EQ(audio.codec, c.codec);
        EXPECT_EQ(audio.streamType, JXStreamTypeAudio);
        EXPECT_STREQ(audio.name, c.name);
        EXPECT_STREQ(audio.label, "English");
    }
}

TEST(JXAudioDesc, PerFrameAndTheWayBack) {
    // 2 channels × 16 bits × 4 frames; then audioA or audioB 0, and an audioA that is 0 in 8 bits.
    const struct {
        uint32_t audioA, audioB;
        int shared;
        unsigned perFrame;
    } cases[] = {{2, 16, 128, 4}, {0, 16, 128, 0}, {2, 0, 128, 0}, {256, 16, 128, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.audioA * 1000 + c.audioB);
        const JXCodecInfo info = audioRecord("LPCM", c.audioA, c.audioB, c.shared);
        JXAudioDesc made(info);
        EXPECT_EQ(made.perFrame, c.perFrame);
        JXAudioDesc filled;
        filled.codec = 77;
        filled.copyFrom(info);
        EXPECT_EQ(filled.perFrame, c.perFrame);
        EXPECT_EQ(filled.codec, 77); // copyFrom leaves the codec
        EXPECT_STREQ(filled.name, "LPCM");
    }

    JXAudioDesc audio(audioRecord("AC3", 2, 16, 128));
    audio.rate = 29.97;
    JXCodecInfo out{};
    out.videoA = out.videoB = out.videoC = out.videoD = out.videoE = out.videoF = 5;
    out.videoReal = 5;
    out.videoFlag = 5;
    audio.copyTo(out);
    EXPECT_STREQ(out.name, "AC3");
    EXPECT_STREQ(out.label, "English");
    EXPECT_EQ(out.rateThousandths, 29970);
    EXPECT_EQ(out.shared, 2 * 16 * 4);
    EXPECT_EQ(out.product, static_cast<int>(16 * 29.97));
    EXPECT_EQ(out.audioA, 2u);
    EXPECT_EQ(out.audioB, 16u);
    EXPECT_EQ(out.videoA + out.videoB + out.videoC + out.videoD + out.videoE + out.videoF, 0);
    EXPECT_EQ(out.videoReal, 0);
    EXPECT_EQ(out.videoFlag, 0);
}

TEST(JXVideoDesc, LabelStaysVideoFromARecordButCopyFromTakesIt) {
    JXCodecInfo info{};
    std::snprintf(info.name, sizeof(info.name), "%s", "mpeg2video");
    std::snprintf(info.label, sizeof(info.label), "%s", "Main feature");
    info.videoA = 720;
    info.videoB = 480;
    info.videoE = 0x1FF; // kept in 8 bits
    info.videoReal = 1.5;
    info.rateThousandths = 29970;
    int marker = 0;
    info.opaque = &marker;

    JXVideoDesc made(info);
    EXPECT_STREQ(made.label, "Video");
    EXPECT_STREQ(made.name, "mpeg2video");
    EXPECT_EQ(made.codec, 1);
    EXPECT_EQ(made.streamType, JXStreamTypeVideo);
    EXPECT_EQ(made.videoE, 0xFF);
    EXPECT_EQ(made.opaque, &marker);
    EXPECT_DOUBLE_EQ(made.rate, 29.97);

    JXVideoDesc filled;
    filled.copyFrom(info);
    EXPECT_STREQ(filled.label, "Main feature");
    EXPECT_EQ(filled.codec, 0);

    JXCodecInfo out{};
    out.audioA = out.audioB = 9;
    made.copyTo(out);
    EXPECT_EQ(out.rateThousandths, 29970);
    EXPECT_EQ(out.product, static_cast<int>(29.97 * 1.5));
    EXPECT_EQ(out.videoE, 0xFF);
    EXPECT_EQ(out.videoA, 720);
    EXPECT_EQ(out.audioA + out.audioB, 0u);
    EXPECT_STREQ(out.label, "Video");

    // The copy constructor goes through copyTo and takes every field of both levels.
    JXVideoDesc copy(made);
    EXPECT_STREQ(copy.name, "mpeg2video");
    EXPECT_EQ(copy.codec, 1);
    EXPECT_EQ(copy.videoB, 480);
    EXPECT_EQ(copy.videoReal, 1.5);
}

// Every rate a record can carry comes back as the same thousandths: truncating rate × 1000
// would turn 1001 into 1000.
TEST(JXCodecDesc, RatesRoundTripThroughTheirRecords) {
    for (int thousandths = 0; thousandths <= 200000; ++thousandths) {
        JXCodecInfo info{};
        info.rateThousandths = thousandths;
        JXCodecInfo out{};
        JXVideoDesc(info).copyTo(out);
        ASSERT_EQ(out.rateThousandths, thousandths);
        JXAudioDesc(info).copyTo(out);
        ASSERT_EQ(out.rateThousandths, thousandths);
    }
}

// Records hold names of up to 255 bytes, possibly without a terminator; a descriptor keeps at
// most 49 of them, always terminated.
TEST(JXCodecDesc, LongNamesAreCutToTheDescriptorsFields) {
    JXCodecInfo info{};
    std::memset(info.name, 'n', sizeof(info.name));   // no terminator at all
    std::memset(info.label, 'l', sizeof(info.label)); // likewise
    const std::string kept(49, 'n');
    JXAudioDesc audio(info);
    EXPECT_EQ(std::string(audio.name), kept);
    EXPECT_EQ(std::string(audio.label), std::string(49, 'l'));
    EXPECT_EQ(audio.codec, 8);
    JXVideoDesc video(info);
    EXPECT_EQ(std::string(video.name), kept);
    video.copyFrom(info);
    EXPECT_EQ(std::string(video.label), std::string(49, 'l'));

    JXCodecInfo out{};
    video.copyTo(out);
    EXPECT_EQ(std::string(out.name), kept);
}

TEST(JXMovieDesc, ConvertsToAndFromItsRecord) {
    JXVideoInfo info{};
    info.kind = 9;
    info.movieA = 1;
    info.movieB = 2;
    info.movieC = 3;
    info.movieD = 4;
    info.movieWide = int64_t{1} << 40;
    info.movieWide2 = -(int64_t{1} << 41);
    info.thousandths = 1001;
    std::snprintf(info.video.name, sizeof(info.video.name), "%s", "mpeg2video");
    info.video.rateThousandths = 25000;
    std::snprintf(info.audio.name, sizeof(info.audio.name), "%s", "ac3");
    info.audio.audioA = 2;
    info.audio.audioB = 16;
    info.audio.shared = 64;

    const JXMovieDesc movie(info);
    EXPECT_DOUBLE_EQ(movie.seconds, 1.001);
    EXPECT_EQ(movie.audio.codec, 2);
    EXPECT_EQ(movie.audio.perFrame, 2);
    EXPECT_EQ(movie.video.codec, 1);
    EXPECT_STREQ(movie.video.label, "Video");

    JXMovieDesc copy;
    copy.copyFrom(movie);
    EXPECT_EQ(copy.movieWide, movie.movieWide);
    EXPECT_EQ(copy.movieWide2, movie.movieWide2);
    EXPECT_EQ(copy.audio.codec, 2);
    EXPECT_STREQ(copy.video.name, "mpeg2video");

    JXVideoInfo out{};
    copy.copyTo(out);
    EXPECT_EQ(out.kind, 2);
    EXPECT_EQ(out.thousandths, 1001);
    EXPECT_EQ(out.movieA + out.movieB + out.movieC + out.movieD, 10);
    EXPECT_EQ(out.movieWide, info.movieWide);
    EXPECT_EQ(out.movieWide2, info.movieWide2);
    EXPECT_EQ(out.video.rateThousandths, 25000);
    EXPECT_EQ(out.audio.shared, 64);
    EXPECT_STREQ(out.audio.name, "ac3");
}

TEST(Avchd, CodesToTexts) {
    using Function = const char* (*)(unsigned);
    const struct {
        Function function;
        unsigned code;
        const char* text;
    } cases[] = {
        {avchdVideoFormat2String, 1, "480i"},
        {avchdVideoFormat2String, 6, "1080p"},
        {avchdVideoFormat2String, 0, "unknown"},
        {avchdVideoFormat2String, 7, "unknown"},
        {avchdFrameRate2String, 1, "23.976.."},
        {avchdFrameRate2String, 4, "29.97"},
        {avchdFrameRate2String, 5, "reserved"},
        {avchdFrameRate2String, 7, "59.94"},
        {avchdFrameRate2String, 0, "unknown"},
        {avchdFrameRate2String, 8, "unknown"},
        {avchdAspectRatio2String, 2, "4:3"},
        {avchdAspectRatio2String, 3, "16:9"},
        {avchdAspectRatio2String, 1, "unknown"},
        {avchdAudioPresentationType2String, 1, "mono channel"},
        {avchdAudioPresentationType2String, 3, "stereo channel"},
        {avchdAudioPresentationType2String, 6, "multi channel"},
        {avchdAudioPresentationType2String, 2, "unknown"},
        {avchdSamplingFrequency2String, 1, "48 kHz"},
        {avchdSamplingFrequency2String, 4, "96 kHz"},
        {avchdSamplingFrequency2String, 5, "192 kHz"},
        {avchdSamplingFrequency2String, 3, "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.function(c.code), c.text) << c.code;
}

} // namespace
