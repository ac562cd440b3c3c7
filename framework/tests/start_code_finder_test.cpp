#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dataparser.h"
#include "jx.h"
#include "start_code_finder.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(StartCodeFinder, FindsCodesInOneBuffer) {
    struct Case {
        const char* name;
        Bytes data;
        int start;
        std::vector<int> codes; // every code found, in order
        int position;           // where the reader stands once nothing more is found
    };
    const Case cases[] = {
        {"pack start code", {0x00, 0x00, 0x01, 0xBA}, 0, {0xBA}, 32},
        {"extra zero bytes before the 01", {0x00, 0x00, 0x00, 0x01, 0xB5}, 0, {0xB5}, 40},
        {"no 01 after the zeros", {0x00, 0x00, 0x02}, 0, {}, 24},
        {"a single zero is no prefix", {0x00, 0x01, 0xB3, 0x47}, 0, {}, 32},
        {"01 00 00 01 after noise", {0xFF, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0xB3}, 0, {0x00}, 72},
        {"two codes", {0x00, 0x00, 0x01, 0xB3, 0x12, 0x00, 0x00, 0x01, 0xB5, 0x8F}, 0, {0xB3, 0xB5}, 80},
        {"only 7 bits left", {0x00}, 1, {}, 1},
        {"unaligned start", {0x00, 0x00, 0x00, 0xDC, 0x80}, 1, {0xB9}, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JXParser parser(c.data.data(), static_cast<int>(c.data.size()), nullptr);
        parser.setBitPosition(c.start);
        StartCodeFinder finder;
        std::vector<int> found;
        int code = -1;
        while (finder.find_next(parser, code))
            found.push_back(code);
        EXPECT_EQ(found, c.codes);
        EXPECT_EQ(parser.bitPosition, c.position);
    }
}

TEST(StartCodeFinder, KeepsAPartlySeenPrefixAcrossParsers) {
    const std::vector<std::pair<Bytes, Bytes>> splits = {
        {{0x00, 0x00}, {0x01, 0xB3}},
        {{0x00}, {0x00, 0x01, 0xB3}},
        {{0x47, 0x00, 0x00, 0x01}, {0xB3}},
        {{0x00, 0x00, 0x00}, {0x00, 0x01, 0xB3}},
    };
    for (const auto& [first, second] : splits) {
        SCOPED_TRACE(testing::Message() << first.size() << " bytes then " << second.size());
        StartCodeFinder finder;
        int code = -1;
        JXParser head(first.data(), static_cast<int>(first.size()), nullptr);
        EXPECT_FALSE(finder.find_next(head, code));
        JXParser tail(second.data(), static_cast<int>(second.size()), nullptr);
        ASSERT_TRUE(finder.find_next(tail, code));
        EXPECT_EQ(code, 0xB3);
        EXPECT_EQ(tail.bitPosition, static_cast<int>(second.size()) * 8);
    }
}

// ffmpeg (and ffprobe) judge: the picture start codes (00 00 01 00) of an MPEG-2 video
// elementary stream, scanned in 2048-byte reads with one finder, count the stream's frames.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StartCodeFinder, CountsThePicturesOfAnEncodedStream) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("start_code_finder_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string stream = (folder / "clip.m2v").string();
    constexpr int kFrames = 37;
    if (run({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=352x240:rate=30000/1001",
             "-frames:v", std::to_string(kFrames), "-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-f",
             "mpeg2video", stream}) != 0) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "ffmpeg cannot make an MPEG-2 stream here";
    }
    std::ifstream in(stream, std::ios::binary);
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(folder);
    ASSERT_GT(data.size(), 4096u);

    StartCodeFinder finder;
    int pictures = 0, sequences = 0;
    for (size_t offset = 0; offset < data.size(); offset += 2048) {
        const int length = static_cast<int>(std::min<size_t>(2048, data.size() - offset));
        JXParser parser(data.data() + offset, length, nullptr);
        int code = -1;
        while (finder.find_next(parser, code)) {
            pictures += code == 0x00;
            sequences += code == 0xB3;
        }
    }
    EXPECT_EQ(pictures, kFrames);
    EXPECT_GE(sequences, 1);
}

} // namespace
