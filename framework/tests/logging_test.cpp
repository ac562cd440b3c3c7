#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "jx.h"
#include "loggers.h"
#include "logging.h"
#include "mutex.h"

namespace {

class LoggingObject : public JXLogging {
public:
    using JXLogging::JXLogging;
};

TEST(StringLogger, KeepsWholeLinesUntilFull) {
    JXStringLogger logger(10);
    logger.log("abcd");
    EXPECT_STREQ(logger.getString(), "abcd\n");
    EXPECT_EQ(logger.length(), 5);
    logger.log("abcd"); // 5 + 4 + 1 is not less than 10
    EXPECT_TRUE(logger.isFull());
    logger.log("x");
    EXPECT_STREQ(logger.getString(), "abcd\n");
    logger.clear();
    EXPECT_STREQ(logger.getString(), "");
    logger.log("");
    EXPECT_STREQ(logger.getString(), "\n");
    char copy[10];
    EXPECT_EQ(logger.getLog(copy), 1);
    EXPECT_STREQ(copy, "\n");
}

TEST(StringLogger, LongLinesAreCut) {
    JXStringLogger logger(100000);
    std::string exact(20000, 'a');
    logger.log(exact.c_str());
    EXPECT_EQ(logger.length(), 20001);
    logger.clear();
    std::string longer(20001, 'b');
    logger.log(longer.c_str());
    EXPECT_EQ(logger.length(), 20000);
    EXPECT_EQ(std::string(logger.getString()), std::string(19999, 'b') + "\n");
}

TEST(Logger, PercentageAbortAndTimers) {
    JXStringLogger logger(1000);
    logger.setPercentage(uint64_t{0}, uint64_t{0});
    EXPECT_DOUBLE_EQ(logger.getPercentage(), -1.0);
    logger.setPercentage(1, 3);
    EXPECT_NEAR(logger.getPercentage(), 33.3333, 1e-3);

    LoggingObject none;
    EXPECT_FALSE(none.doUserAbort());
    LoggingObject with(&logger);
    EXPECT_FALSE(with.doUserAbort());
    logger.setUserAbort(true);
    EXPECT_TRUE(with.doUserAbort());

    logger.clear();
    logger.timerLog();
    EXPECT_STREQ(logger.getString(), "---Timers---\n");
    logger.timers[3].count = 2;
    logger.timers[3].totalMs = 150;
    logger.clear();
    logger.timerLog();
    EXPECT_STREQ(logger.getString(), "---Timers---\n  Timer03 = 150ms (2)\n");
}

TEST(Logging, FormatsIntoTheSinkAndOnlyWithALogger) {
    JXStringLogger logger(1000);
    LoggingObject object(&logger);
    object.log("%s-%d", "x", 7);
    object.log(std::string("n=%d"), 3);
    object.logDebug("hidden");
    JXLogging::setDebugLogging(true);
    object.logError("shown %d", 1);
    JXLogging::setDebugLogging(false);
    EXPECT_STREQ(logger.getString(), "x-7\nn=3\nshown 1\n");
    LoggingObject silent;
    silent.log("nothing"); // no logger: no crash, no line
}

TEST(Exception, CutsAndPrintsOnce) {
    std::string text(600, 'e');
    testing::internal::CaptureStdout();
    try {
        throw JXException(text.c_str());
    } catch (JXException e) { // copied on purpose: copying must not print again
        EXPECT_EQ(std::string(e.message), std::string(499, 'e'));
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "JXException: " + std::string(499, 'e') + "\n");
    JXStreamException none(nullptr);
    EXPECT_STREQ(none.message, "");
}

TEST(Helpers, HtonlAndClock) {
    EXPECT_EQ(jx_htonl(1), 16777216u);
    EXPECT_EQ(jx_htonl(16777216), 1u);
    int32_t a = myclock();
    int32_t b = myclock();
    EXPECT_LE(a, b);
}

TEST(NamedMutex, SameNameExcludesOtherNamesDoNot) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    auto worker = [&] {
        for (int i = 0; i < 2000; ++i) {
            Mutex lock("log");
            if (inside.fetch_add(1) != 0) overlap = true;
            inside.fetch_sub(1);
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_FALSE(overlap);

    Mutex log("log");
    std::atomic<bool> got{false};
    std::thread other([&] {
        Mutex t("threadtest");
        got = true;
    });
    other.join();
    EXPECT_TRUE(got);
}

TEST(NamedMutex, RegistrationAndRelease) {
    int before = Mutex::registeredCount();
    { Mutex unlocked("never-registered", false); }
    EXPECT_EQ(Mutex::registeredCount(), before);
    { Mutex a("Case"); }
    { Mutex b("case"); }
    { Mutex c("Case"); }
    EXPECT_EQ(Mutex::registeredCount(), before + 2);

    Mutex held("release-twice");
    held.Release();
    held.Release(); // a second release does nothing
    Mutex again("release-twice"); // would dead-lock if the first still held it
    again.Release();

    MutexObject object;
    { Mutex m(object); }
    Mutex m2(object);
}

// Fills the process-wide table, so it runs in a child process of its own.
void fillNameTable() {
    { Mutex log("log"); }
    std::string tooLong(255, 'n');
    try {
        Mutex m(tooLong.c_str());
        std::exit(1);
    } catch (const char* text) {
        if (std::string(text) != "Bad Mutex") std::exit(2);
    }
    std::string fits(254, 'm');
    { Mutex m(fits.c_str()); }
    for (int i = 0; i < 150; ++i) {
        try {
            Mutex m(("fill-" + std::to_string(i)).c_str());
        } catch (const char*) {
            if (Mutex::registeredCount() != Mutex::kMaxNames) std::exit(3);
            Mutex again("log"); // registered names keep working
            std::exit(0);
        }
    }
    std::exit(4);
}

TEST(NamedMutexDeathTest, TableNeverOverflows) {
    EXPECT_EXIT(fillNameTable(), testing::ExitedWithCode(0), "");
}

} // namespace
