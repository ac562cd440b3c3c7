#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "MXRunTaskPosix.h"
#include "iso_image_writer.h"
#include "jx.h"
#include "loggers.h"
#include "logging.h"
#include "scratch_folder.h"
#include "task_runner.h"

namespace {

TEST(MkisofsProgress, ReadsTheSixCharactersBeforeTheLastMarker) {
    struct Case {
        const char* piece;
        std::optional<double> progress;
    };
    const Case cases[] = {
        {" 45.67% done, estimate finish Thu Dec 19 04:23:10 2024\n", 0.4567},
        {"  9.52% done, estimate finish x\n 19.04% done, estimate finish y\n", 0.1904},
        {"100.00% done, estimate finish now", 1.0},
        {"  0.00% done,", 0.0},
        {"Writing: 12.34% done, estimate", 0.1234},
        {"9.5% done,", std::nullopt}, // fewer than six characters before the marker
        {"Total translation table size: 0\n", std::nullopt},
        {" 45.67% done", std::nullopt}, // the marker includes the comma
        {"      % done,", std::nullopt},
        {"abcdef% done,", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        std::optional<double> got = mkisofsProgress(c.piece);
        ASSERT_EQ(got.has_value(), c.progress.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.progress, 1e-12);
        }
    }
}

// Stands in for the engine: feeds the writer, records the progress after every piece.
class EngineStandIn : public JXLogging, public MXTaskCallback {
public:
    EngineStandIn() : JXLogging(&logger), writer(*this, progress) {}

    void processOutput(MXRunTask&, const std::string& output) override {
        writer.processOutput(output);
        seen.push_back(progress);
        if (abortOn && output.find(abortOn) != std::string::npos) abort = true;
    }
    bool shouldAbort(MXRunTask&) override { return abort; }

    JXStringLogger logger{500000};
    std::atomic<double> progress{-1.0};
    std::atomic<bool> abort{false};
    ISOImageWriter writer;
    std::vector<double> seen;
    const char* abortOn = nullptr;
};

class ISOImageWriterTest : public ::testing::Test {
protected:
    void TearDown() override { MXRunTask::setToolsFolder(""); }

    // A stand-in for mkisofs in the tools folder, which is searched before PATH.
    void fakeMkisofs(const std::string& body) {
        tools.script("mkisofs", body);
        MXRunTask::setToolsFolder(tools.path());
    }

    ScratchFolder tools;
    ScratchFolder work;
    EngineStandIn engine;
};

TEST_F(ISOImageWriterTest, ProgressFollowsTheToolAndEndsAtOne) {
    fakeMkisofs("echo \"args: $*\"\nprintf image > \"$5\"\n"
                "echo ' 12.50% done, estimate finish soon'\nsleep 0.3\n"
                "echo ' 99.00% done, estimate finish soon'\nsleep 0.3\necho 'Max brk space used 0'");
    std::string iso = work.file("out.iso");
    engine.writer.write(iso, "/some/folder", "MY VOLUME", engine);
    EXPECT_EQ(engine.progress, 1.0);
    EXPECT_TRUE(std::filesystem::exists(iso));
    std::vector<double> progressSeen;
    for (double value : engine.seen) {
        if (progressSeen.empty() || progressSeen.back() != value) progressSeen.push_back(value);
    }
    // The first piece may hold the first progress line or come before it.
    if (!progressSeen.empty() && progressSeen.front() == 0.0) progressSeen.erase(progressSeen.begin());
    EXPECT_EQ(progressSeen, (std::vector<double>{0.125, 0.99}));
    std::string log = engine.logger.getString();
    EXPECT_NE(log.find("mkisofs -dvd-video -V MY VOLUME -o " + iso + " /some/folder\n"), std::string::npos);
    EXPECT_NE(log.find("args: -dvd-video -V MY VOLUME -o " + iso + " /some/folder\n"), std::string::npos);
    EXPECT_NE(log.find("Max brk space used 0"), std::string::npos);
    EXPECT_EQ(log.find("% done,"), std::string::npos); // progress lines are read, not logged
}

TEST_F(ISOImageWriterTest, FailedRunsThrowWithTheToolsWordsAndRemoveTheImage) {
    struct Case {
        const char* name;
        std::string body;
        const char* abortOn;
        std::vector<std::string> expected;
    };
    const std::string partial = "printf partial > \"$5\"\n";
    const Case cases[] = {
        {"exit code",
         // Progress and the error in one write, so in one piece.
         partial + "printf ' 50.00%% done, estimate finish x\\ngenisoimage: Unable to make a DVD-Video "
                   "image.\\n' >&2\nexit 255",
         nullptr,
         {"mkisofs failed with exit status 255", "Unable to make a DVD-Video image."}},
        {"signal",
         partial + "echo 'about to crash'\nkill -SEGV $$",
         nullptr,
         {"mkisofs was stopped by signal 11", "about to crash"}},
        {"cancel",
         partial + "sleep 30 &\necho started\nwait",
         "started",
         {"mkisofs was cancelled", "started"}},
        {"no image", "echo 'nothing written'", nullptr, {"mkisofs made no image", "nothing written"}},
        {"empty image", ": > \"$5\"", nullptr, {"mkisofs made no image"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakeMkisofs(c.body);
        engine.abort = true; // a cancel from before the write must not count
        engine.abortOn = c.abortOn;
        std::string iso = work.file("out.iso");
        std::string message;
        try {
            engine.abort = false;
            engine.writer.write(iso, work.path(), "VOL", engine);
        } catch (const JXException& error) {
            message = error.what();
        }
        for (const auto& text : c.expected)
            EXPECT_NE(message.find(text), std::string::npos) << message;
        EXPECT_EQ(engine.progress, 1.0);
        EXPECT_FALSE(std::filesystem::exists(iso));
    }
}

TEST_F(ISOImageWriterTest, MissingToolIsNamedAndLeavesTheImagePathAlone) {
    ScratchFolder emptyPath;
    const char* previous = std::getenv("PATH");
    std::string saved = previous ? previous : "";
    setenv("PATH", emptyPath.path().c_str(), 1);
    std::string iso = work.write("old.iso", "an older image");
    std::string message;
    try {
        engine.writer.write(iso, work.path(), "VOL", engine);
    } catch (const JXException& error) {
        message = error.what();
    }
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(message, "Unable to find task mkisofs");
    EXPECT_EQ(engine.progress, 1.0);
    EXPECT_TRUE(std::filesystem::exists(iso));
}

// The real tool (Debian's genisoimage) on a small DVD-Video folder authored by dvdauthor.
class RealMkisofsTest : public ISOImageWriterTest {
protected:
    void SetUp() override {
        for (const char* tool : {"mkisofs", "ffmpeg", "dvdauthor", "isoinfo"}) {
            if (MXRunTaskPosix::findTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
        }
    }

    // Runs a helper tool and insists that it succeeds.
    static std::string run(const std::string& tool, const std::vector<std::string>& args) {
        auto task = MXRunTask::createTask(tool, 0);
        std::string output = task->runFull(args);
        EXPECT_TRUE(task->status().succeeded()) << tool << ": " << output;
        return output;
    }
};

TEST_F(RealMkisofsTest, MakesAnImageOfAVideoTSFolder) {
    std::string movie = work.file("title.mpg");
    run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-f", "lavfi",
                   "-i", "sine", "-t", "1", "-target", "ntsc-dvd", "-y", movie});
    std::string folder = work.file("DVD");
    setenv("VIDEO_FORMAT", "NTSC", 1); // dvdauthor's table of contents needs it
    run("dvdauthor", {"-o", folder, "-t", movie});
    run("dvdauthor", {"-o", folder, "-T"});
    unsetenv("VIDEO_FORMAT");

    std::string iso = work.file("disc.iso");
    engine.writer.write(iso, folder, "MARL_TEST", engine);
    EXPECT_EQ(engine.progress, 1.0);
    EXPECT_NE(run("isoinfo", {"-d", "-i", iso}).find("Volume id: MARL_TEST\n"), std::string::npos);
    std::string listing = run("isoinfo", {"-f", "-i", iso});
    EXPECT_NE(listing.find("/VIDEO_TS/VIDEO_TS.IFO;1"), std::string::npos) << listing;
    EXPECT_NE(engine.writer.testTool().find("genisoimage"), std::string::npos);
}

TEST_F(RealMkisofsTest, RefusesAFolderThatIsNoDVD) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.file("VIDEO_TS"));
    folder.write("VIDEO_TS/VIDEO_TS.IFO", std::string(2048, 'x'));
    std::string iso = work.file("disc.iso");
    std::string message;
    try {
        engine.writer.write(iso, folder.path(), "VOL", engine);
    } catch (const JXException& error) {
        message = error.what();
    }
    EXPECT_NE(message.find("mkisofs failed with exit status 255"), std::string::npos) << message;
    EXPECT_NE(message.find("Unable to make a DVD-Video image"), std::string::npos) << message;
    EXPECT_EQ(engine.progress, 1.0);
    EXPECT_FALSE(std::filesystem::exists(iso)); // genisoimage leaves an empty file behind
}

} // namespace
