#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "MXRunTaskPosix.h"
#include "jx.h"
#include "scratch_folder.h"
#include "task_runner.h"

namespace {

// Collects the pieces of output and stops the tool once `abortWhen` says so.
class RecordingCallback : public MXTaskCallback {
public:
    void processOutput(MXRunTask&, const std::string& output) override {
        if (failOnOutput) throw JXException("callback failed");
        pieces.push_back(output);
    }
    bool shouldAbort(MXRunTask&) override { return abortWhen && abortWhen(text()); }

    std::string text() const {
        std::string all;
        for (const auto& piece : pieces)
            all += piece;
        return all;
    }

    std::vector<std::string> pieces;
    std::function<bool(const std::string&)> abortWhen;
    bool failOnOutput = false;
};

class TaskRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { MXRunTask::setToolsFolder(tools.path()); }
    void TearDown() override { MXRunTask::setToolsFolder(""); }

    std::unique_ptr<MXRunTask> fakeTool(const std::string& body) {
        tools.script("fake-tool", body);
        return MXRunTask::createTask("fake-tool", 0);
    }

    ScratchFolder tools;
};

// Says "started" once a child that holds the pipe runs, then waits in a way SIGTERM interrupts
// at once. A trap is set only after the child is forked: a child that has not yet exec'd would
// otherwise catch the signal with the shell's handler and lose it.
std::string startAndWait(const std::string& trap = "") {
    return "sleep 30 &\n" + trap + "\necho started\nwait\n";
}

TEST_F(TaskRunnerTest, HandsOverBothStreamsPieceByPiece) {
    auto task = fakeTool("echo 'out one'\necho 'err one' >&2\nsleep 0.3\necho 'out two'");
    RecordingCallback callback;
    EXPECT_EQ(task->runWithCallback({}, &callback), 0);
    EXPECT_EQ(callback.text(), "out one\nerr one\nout two\n");
    ASSERT_GE(callback.pieces.size(), 2u);
    EXPECT_EQ(callback.pieces.front().find("out two"), std::string::npos);
    EXPECT_TRUE(task->status().succeeded());
}

TEST_F(TaskRunnerTest, OutputLargerThanThePipeCompletes) {
    // Far more than a pipe holds: the tool only ends if it is read while it runs.
    auto task = fakeTool("head -c 300000 /dev/zero | tr '\\0' x\necho\necho end >&2");
    std::string full = task->runFull({});
    EXPECT_EQ(full.size(), 300005u);
    EXPECT_EQ(full.substr(full.size() - 5), "\nend\n");

    RecordingCallback callback;
    EXPECT_EQ(task->runWithCallback({}, &callback), 0);
    EXPECT_EQ(callback.text(), full);
}

TEST_F(TaskRunnerTest, ArgumentsArriveUnchangedWithoutAShell) {
    auto task = fakeTool("for a in \"$@\"; do echo \"[$a]\"; done");
    EXPECT_EQ(task->runFull({"two words", "$HOME", "'q'", ""}), "[two words]\n[$HOME]\n['q']\n[]\n");
}

TEST_F(TaskRunnerTest, ReportsHowTheToolEnded) {
    struct Case {
        const char* body;
        bool exited;
        int exitCode;
        int signal;
        int code;
    };
    const Case cases[] = {
        {"exit 0", true, 0, 0, 0},
        {"echo failing; exit 7", true, 7, 0, 7},
        {"exit 255", true, 255, 0, 255},
        {"kill -KILL $$", false, -1, 9, 137},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto task = fakeTool(c.body);
        RecordingCallback callback;
        EXPECT_EQ(task->runWithCallback({}, &callback), c.code);
        MXTaskStatus status = task->status();
        EXPECT_TRUE(status.launched);
        EXPECT_EQ(status.exited, c.exited);
        EXPECT_EQ(status.exitCode, c.exitCode);
        EXPECT_EQ(status.signal, c.signal);
        EXPECT_EQ(status.succeeded(), c.code == 0);
        EXPECT_FALSE(status.terminated);
    }
}

TEST_F(TaskRunnerTest, AbortTerminatesOnceAndReadsToTheEnd) {
    // The tool survives the first SIGTERM long enough to show whether a second one comes.
    auto task =
        fakeTool(startAndWait("trap 'echo term; sleep 0.5; echo bye; exit 3' TERM") + "echo not-reached");
    RecordingCallback callback;
    callback.abortWhen = [](const std::string& text) { return text.find("started") != std::string::npos; };
    EXPECT_EQ(task->runWithCallback({}, &callback), 3);
    EXPECT_EQ(callback.text(), "started\nterm\nbye\n");
    MXTaskStatus status = task->status();
    EXPECT_TRUE(status.terminated);
    EXPECT_FALSE(status.succeeded());
}

TEST_F(TaskRunnerTest, AbortReachesChildrenOfTheTool) {
    // The tool's own child holds the pipe too; it must be told to stop as well, and says so.
    std::string marker = tools.file("child-told");
    auto task = fakeTool("sh -c 'sleep 30 & trap \"echo child-term > " + marker +
                         "; exit 0\" TERM; echo started; wait' &\nwait");
    RecordingCallback callback;
    callback.abortWhen = [](const std::string& text) { return !text.empty(); };
    EXPECT_EQ(task->runWithCallback({}, &callback), 128 + SIGTERM);
    EXPECT_EQ(callback.text(), "started\n");
    EXPECT_EQ(task->status().signal, SIGTERM);
    std::ifstream told(marker);
    std::string word;
    told >> word;
    EXPECT_EQ(word, "child-term");
}

TEST_F(TaskRunnerTest, CallbackFailureStopsTheToolAndIsPassedOn) {
    auto task = fakeTool(startAndWait());
    RecordingCallback callback;
    callback.failOnOutput = true;
    EXPECT_THROW(task->runWithCallback({}, &callback), JXException);
    EXPECT_TRUE(task->status().launched);
    EXPECT_TRUE(task->status().terminated);
}

TEST_F(TaskRunnerTest, MissingToolIsAnErrorNamingIt) {
    tools.write("not-runnable", "#!/bin/sh\necho hello\n"); // not executable: not a tool
    for (const char* name : {"no-such-marl-tool", "not-runnable", "/no/such/marl-tool"}) {
        SCOPED_TRACE(name);
        auto task = MXRunTask::createTask(name, 0);
        RecordingCallback callback;
        try {
            task->runWithCallback({}, &callback);
            ADD_FAILURE() << "no error";
        } catch (const JXException& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Unable to find task ") + name);
        }
        EXPECT_THROW(task->runFull({}), JXException);
        EXPECT_FALSE(task->status().launched);
        EXPECT_EQ(task->status().code(), -1);
    }
}

TEST_F(TaskRunnerTest, ToolsFolderComesBeforePath) {
    tools.script("true", "echo fake");
    auto task = MXRunTask::createTask("true", 0);
    EXPECT_EQ(task->runFull({}), "fake\n");
    MXRunTask::setToolsFolder("");
    EXPECT_EQ(task->runFull({}), "");
    EXPECT_TRUE(task->status().succeeded());
}

TEST_F(TaskRunnerTest, ChildGetsTheCLocaleAndNoInput) {
    const char* previous = std::getenv("LC_ALL");
    std::string saved = previous ? previous : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // cat would wait for ever on an inherited terminal; the tool's input is empty.
    auto task = fakeTool("echo \"LC_ALL=$LC_ALL\"\ncat");
    std::string output = task->runFull({});
    if (previous)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(output, "LC_ALL=C\n");
}

TEST_F(TaskRunnerTest, RunWithoutWaitingReportsThroughWaitForRun) {
    auto task = fakeTool("echo hello\nexit 5");
    RecordingCallback callback;
    EXPECT_EQ(task->runWithCallback({}, &callback, false), 1);
    EXPECT_EQ(task->waitForRun(), 5);
    EXPECT_EQ(callback.text(), "hello\n");

    auto missing = MXRunTask::createTask("no-such-marl-tool", 0);
    EXPECT_EQ(missing->runWithCallback({}, &callback, false), 1);
    EXPECT_EQ(missing->waitForRun(), -1);
}

TEST(TaskRunnerFactory, CreatesThePlatformRunnerOrFailsWithoutOne) {
    EXPECT_NE(dynamic_cast<MXRunTaskPosix*>(MXRunTask::createTask("mkisofs", 0).get()), nullptr);
    MXRunTask::Factory previous = MXRunTask::setFactory(nullptr);
    EXPECT_THROW(MXRunTask::createTask("mkisofs", 0), JXException);
    MXRunTask::setFactory(previous);
    auto task = MXRunTask::createTask("mkisofs", 4);
    EXPECT_EQ(task->getName(), "mkisofs");
    EXPECT_EQ(task->getValue(), 4);
}

} // namespace
