#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "MediaFixtures.h"
#include "MovieStill.h"

namespace {

std::pair<uint32_t, uint32_t> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto at = [&](size_t i) {
        return (uint32_t(uint8_t(bytes[i])) << 24) | (uint32_t(uint8_t(bytes[i + 1])) << 16) |
               (uint32_t(uint8_t(bytes[i + 2])) << 8) | uint32_t(uint8_t(bytes[i + 3]));
    };
    return {at(16), at(20)};
}

TEST(MovieStill, ABlockingStillAtTheDisplayAspectOrAClearError) {
    const std::string folder = MediaFixtures::newFolder("movie-still");
    const std::atomic<bool> stop{false};

    const std::string png = folder + "/still.png";
    auto error = MovieStill::make(MediaFixtures::anamorphicAC3(), png, stop);
    ASSERT_FALSE(error) << error->reason();
    EXPECT_EQ(pngSize(MediaFixtures::readFile(png)), (std::pair<uint32_t, uint32_t>{854, 480}));

    const std::string text = folder + "/notes.txt";
    std::ofstream(text) << "not a movie";
    struct Case {
        std::string source;
        int code;
    };
    const Case failures[] = {
        {text, kConverterReadFailed},
        {folder + "/missing.mov", kConverterReadFailed},
        {MediaFixtures::songWithCover(), kConverterNoVideo},
    };
    for (const Case& c : failures) {
        const std::string target = folder + "/failed.png";
        std::ofstream(target) << "old";
        auto failed = MovieStill::make(c.source, target, stop);
        ASSERT_TRUE(failed) << c.source;
        EXPECT_EQ(failed->code, c.code) << c.source;
        EXPECT_NE(failed->reason().find(c.source), std::string::npos) << failed->reason();
        EXPECT_FALSE(MediaFixtures::exists(target)) << "no old picture is left";
    }
}

TEST(MovieStill, AStopFromAnotherThreadEndsTheChild) {
    const std::string folder = MediaFixtures::newFolder("movie-still-stop");
    // An "ffmpeg" that never finishes by itself.
    const std::string tool = folder + "/slow-ffmpeg";
    std::ofstream(tool) << "#!/bin/sh\nexec sleep 60\n";
    chmod(tool.c_str(), 0755);

    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    const auto started = std::chrono::steady_clock::now();
    auto error = MovieStill::make(MediaFixtures::vga2997Silent(), folder + "/x.png", stop, tool);
    stopper.join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, kConverterCancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "bounded, not timed";
    EXPECT_EQ(MediaFixtures::list(folder).size(), 1u) << "only the tool: no picture, no temporary";
}

} // namespace
