// The engine's ISO image: DVD::writeISO runs mkisofs with the engine as the callback, so every
// piece of the tool's output reaches DVD::processOutput and the abort flag reaches the tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MXRunTaskPosix.h"
#include "dvd.h"
#include "engine_fixtures.h"
#include "file_fixture.h"
#include "scratch_folder.h"

namespace {

// The engine with each piece of output and the progress after it recorded; it cancels itself
// once a piece holds cancelOn.
class WatchedDVD : public DVD {
public:
    explicit WatchedDVD(JXLogger* logger) : DVD(logger) {}

    void processOutput(MXRunTask& task, const std::string& output) override {
        DVD::processOutput(task, output);
        pieces.push_back(output);
        progress.push_back(getISOProgress());
        if (!cancelOn.empty() && output.find(cancelOn) != std::string::npos) cancel();
    }

    std::vector<std::string> pieces;
    std::vector<double> progress;
    std::string cancelOn;
};

class DVDWriteISOTest : public ::testing::Test {
protected:
    void SetUp() override { MXRunTask::setToolsFolder(tools.path()); }
    void TearDown() override { MXRunTask::setToolsFolder(""); }

    void fakeMkisofs(const std::string& body) { tools.script("mkisofs", body); }

    ScratchFolder tools;
    ScratchFolder work;
    LineLogger log;
    WatchedDVD dvd{&log};
};

TEST_F(DVDWriteISOTest, EveryPieceReachesTheEngineAndTheProgressEndsAtOne) {
    // Over 64 KiB of chatter first: the tool only gets on when its output is read as it runs.
    fakeMkisofs("printf image > \"$5\"\ni=0\nwhile [ $i -lt 2500 ]; do echo \"Scanning file number $i of "
                "the disc\"; i=$((i+1)); done\n"
                "sleep 0.3\necho ' 12.50% done, estimate finish soon'\nsleep 0.3\n"
                "echo ' 99.00% done, estimate finish soon'\nsleep 0.3\necho 'Max brk space used 0'");
    dvd.isoProgress = 0.5;
    dvd.cancel(); // meant for an earlier write, not this one
    const std::string iso = work.file("disc.iso");
    dvd.writeISO(iso, work.path(), "VOLUME");

    EXPECT_EQ(dvd.getISOProgress(), 1.0);
    EXPECT_EQ(readFileBytes(iso), (std::vector<uint8_t>{'i', 'm', 'a', 'g', 'e'}));
    size_t bytes = 0;
    for (const std::string& piece : dvd.pieces)
        bytes += piece.size();
    EXPECT_GT(bytes, 64u * 1024);
    EXPECT_GT(dvd.pieces.size(), 3u);
    std::vector<double> steps;
    for (double value : dvd.progress)
        if (steps.empty() || steps.back() != value) steps.push_back(value);
    EXPECT_EQ(steps, (std::vector<double>{0.0, 0.125, 0.99}));
    // Every line of chatter is logged, none of the progress lines.
    size_t chatter = 0, progressLines = 0;
    for (const std::string& line : log.lines) {
        for (size_t at = line.find("Scanning file number"); at != std::string::npos;
             at = line.find("Scanning file number", at + 1))
            ++chatter;
        if (line.find("% done,") != std::string::npos) ++progressLines;
    }
    EXPECT_EQ(chatter, 2500u);
    EXPECT_EQ(progressLines, 0u);
    EXPECT_EQ(log.count("mkisofs -dvd-video -V VOLUME -o " + iso + " " + work.path()), 1);
}

TEST_F(DVDWriteISOTest, AFailedOrCancelledRunThrowsWithTheToolsLastWordsAndLeavesNoImage) {
    struct Case {
        const char* name;
        std::string body;
        const char* cancelOn;
        const char* headline;
        const char* lastWords;
    };
    const std::string partial = "printf partial > \"$5\"\n";
    const Case cases[] = {
        {"exit code",
         partial + "echo ' 40.00% done, estimate'\necho 'genisoimage: No space left' >&2\nexit 3", "",
         "mkisofs failed with exit status 3", "No space left"},
        {"cancel", partial + "sleep 60 &\necho 'started'\nwait", "started", "mkisofs was cancelled",
         "started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeMkisofs(c.body);
        dvd.cancelOn = c.cancelOn;
        const std::string iso = work.file("disc.iso");
        const std::string message = messageOf([&] { dvd.writeISO(iso, work.path(), "VOLUME"); });
        EXPECT_EQ(message.rfind(c.headline, 0), 0u) << message;
        EXPECT_NE(message.find(c.lastWords), std::string::npos) << message;
        EXPECT_EQ(dvd.getISOProgress(), 1.0);
        EXPECT_FALSE(std::filesystem::exists(iso));
    }
}

TEST_F(DVDWriteISOTest, OutputOutsideAWriteIsReadTheSameWay) {
    MXRunTaskPosix task("mkisofs", 0);
    dvd.DVD::processOutput(task, " 45.67% done, estimate finish");
    EXPECT_DOUBLE_EQ(dvd.getISOProgress(), 0.4567);
    dvd.DVD::processOutput(task, "9.5% done, estimate");
    EXPECT_DOUBLE_EQ(dvd.getISOProgress(), 0.4567);
    EXPECT_TRUE(log.has("9.5% done, estimate"));
    EXPECT_FALSE(dvd.shouldAbort(task));
    dvd.cancel();
    EXPECT_TRUE(dvd.shouldAbort(task));
}

TEST(DVDTestMKISOFS, AnswersWithTheToolsOwnWords) {
    if (MXRunTaskPosix::findTool("mkisofs").empty()) GTEST_SKIP() << "mkisofs is not installed";
    DVD dvd(nullptr);
    EXPECT_NE(dvd.testMKISOFS().find("genisoimage"), std::string::npos);
}

} // namespace
