#include "thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "jx.h"

namespace {

constexpr auto kBound = std::chrono::seconds(20); // generous: nothing here takes a second

// A thread whose work is a function given by the test.
class FunctionThread : public Thread {
public:
    explicit FunctionThread(std::function<void()> work_) : work(std::move(work_)) {}
    void execute() override { work(); }
    std::function<void()> work;
};

int countOf(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(Thread, SelfTestWithoutThreadsPrintsOnlyTheFinishLine) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Thread::doThreadTest(0, 5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Finished Thread test(104), error = faalse");
}

TEST(Thread, SelfTestKeepsEachRunsTwoStoresTogether) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Thread::doThreadTest(4, 3));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOf(out, "Start Id "), 12);
    EXPECT_EQ(countOf(out, "End   Id "), 12);
    EXPECT_EQ(countOf(out, "Incorrect buffer"), 0);
    EXPECT_NE(out.find("Start Id 3, run 2 ("), std::string::npos);
    EXPECT_NE(out.find("End   Id 0, run 0\n"), std::string::npos);
    const std::string finish = "Finished Thread test(104), error = faalse";
    EXPECT_TRUE(out.size() > finish.size() &&
                out.compare(out.size() - finish.size(), finish.size(), finish) == 0)
        << out;

    // The same threads, driven directly: 24 entries, each run's pair k × 1000, k × 1000 + 1.
    constexpr int kThreads = 4, kRuns = 3;
    std::vector<int> results(2 * kThreads * kRuns, -1);
    int count = 0;
    std::vector<std::unique_ptr<ThreadTest>> threads;
    testing::internal::CaptureStdout();
    for (int id = 0; id < kThreads; ++id) {
        threads.push_back(std::make_unique<ThreadTest>(id, kRuns, &count, results.data()));
        ASSERT_EQ(threads.back()->start(), 0);
    }
    for (auto& thread : threads)
        EXPECT_TRUE(thread->wait(0));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(count, 2 * kThreads * kRuns);
    std::vector<int> runsOf(kThreads, 0);
    for (int k = 0; k < kThreads * kRuns; ++k) {
        const int id = results[2 * k] / 1000;
        ASSERT_TRUE(id >= 0 && id < kThreads && results[2 * k] % 1000 == 0) << results[2 * k];
        EXPECT_EQ(results[2 * k + 1], id * 1000 + 1);
        ++runsOf[id];
    }
    for (int id = 0; id < kThreads; ++id)
        EXPECT_EQ(runsOf[id], kRuns);
}

TEST(Thread, AnExceptionFromTheWorkBecomesTheError) {
    struct Case {
        const char* name;
        std::function<void()> work;
        bool hasError;
        const char* error;
    };
    const std::string longText(1500, 'e');
    const Case cases[] = {
        {"no exception", [] {}, false, ""},
        {"JXException", [] { throw JXException("x"); }, true, "x"},
        {"an integer", [] { throw 7; }, true, "Unknown Exception"},
        {"a text pointer, as the named mutexes throw", [] { throw "Bad Mutex"; }, true, "Unknown Exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionThread thread(c.work);
        thread.setError("left over from before");
        ASSERT_EQ(thread.start(), 0);
        EXPECT_TRUE(thread.wait(0));
        EXPECT_TRUE(thread.finished);
        EXPECT_EQ(thread.hasError(), c.hasError);
        char error[Thread::kErrorSize];
        thread.getError(error);
        EXPECT_STREQ(error, c.error);
    }

    FunctionThread thread([] {});
    thread.setError(longText.c_str());
    char error[Thread::kErrorSize];
    thread.getError(error);
    EXPECT_EQ(std::strlen(error), 999u);
    thread.setError("\x80 high first byte");
    EXPECT_FALSE(thread.hasError());
}

TEST(Thread, WaitAfterTheEndReturnsAtOnce) {
    std::promise<void> done;
    FunctionThread thread([&] { done.set_value(); });
    ASSERT_EQ(thread.start(), 0);
    ASSERT_EQ(done.get_future().wait_for(kBound), std::future_status::ready);
    EXPECT_TRUE(thread.wait(0));
    EXPECT_TRUE(thread.wait(1000)); // already joined: nothing left to wait for
    EXPECT_TRUE(thread.finished);

    // Started again after the wait, it runs again.
    std::promise<void> again;
    thread.work = [&] { again.set_value(); };
    ASSERT_EQ(thread.start(), 0);
    EXPECT_TRUE(thread.wait(0));
    EXPECT_EQ(again.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

// priority_key holds priority + 1; a thread started from a worker with a priority and none of
// its own inherits it. Either end of the range starts without real-time rights.
TEST(Thread, PriorityIsStoredAndInherited) {
    for (const int priority : {0, 3, 5, 6, 40}) {
        SCOPED_TRACE(priority);
        std::intptr_t parentKey = -1, childKey = -1;
        int childPriority = -99, childStart = -99;
        const void* parentId = nullptr;
        FunctionThread* parentPointer = nullptr;
        FunctionThread parent([&] {
            parentKey = reinterpret_cast<std::intptr_t>(pthread_getspecific(Thread::priority_key));
            parentId = pthread_getspecific(Thread::thread_id_key);
            FunctionThread child([&] {
                childKey = reinterpret_cast<std::intptr_t>(pthread_getspecific(Thread::priority_key));
            });
            childStart = child.start();
            childPriority = child.priority;
            if (childStart == 0) child.wait(0);
        });
        parentPointer = &parent;
        parent.priority = priority;
        ASSERT_EQ(parent.start(), 0);
        parent.wait(0);
        EXPECT_FALSE(parent.hasError());
        EXPECT_EQ(parentKey, priority + 1);
        EXPECT_EQ(parentId, parentPointer);
        EXPECT_EQ(childStart, 0);
        EXPECT_EQ(childPriority, priority);
        EXPECT_EQ(childKey, priority + 1);
    }

    // Without a priority anywhere nothing is stored.
    std::intptr_t key = -1;
    FunctionThread plain(
        [&] { key = reinterpret_cast<std::intptr_t>(pthread_getspecific(Thread::priority_key)); });
    ASSERT_EQ(plain.start(), 0);
    plain.wait(0);
    EXPECT_EQ(plain.priority, -1);
    EXPECT_EQ(key, 0);
}

// A thread with deleteWhenDone detaches itself and deletes its own object when done.
TEST(Thread, DeleteWhenDoneDeletesItsOwnObject) {
    struct SelfDeleting : Thread {
        explicit SelfDeleting(std::promise<void>& deleted_) : deleted(deleted_) {}
        ~SelfDeleting() override { deleted.set_value(); }
        void execute() override { throw JXException("swallowed with the object"); }
        std::promise<void>& deleted;
    };
    std::promise<void> deleted;
    auto future = deleted.get_future();
    auto* thread = new SelfDeleting(deleted);
    thread->deleteWhenDone = true;
    ASSERT_EQ(thread->start(), 0);
    // From here on the object is the thread's own.
    EXPECT_EQ(future.wait_for(kBound), std::future_status::ready);
}

// Deleting a started thread that nobody waited for joins it instead of leaving it behind.
TEST(Thread, DestructorJoinsAThreadNobodyWaitedFor) {
    std::promise<void> done;
    auto future = done.get_future();
    {
        FunctionThread thread([&] { done.set_value(); });
        ASSERT_EQ(thread.start(), 0);
        ASSERT_EQ(future.wait_for(kBound), std::future_status::ready);
    }
    // A second object can start at once: the first released its thread.
    FunctionThread next([] {});
    ASSERT_EQ(next.start(), 0);
    EXPECT_TRUE(next.wait(0));
}

TEST(ThreadDeathTest, MisuseEndsTheProcessWithAReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            FunctionThread thread([] {});
            thread.wait(0);
        },
        "never started");
    EXPECT_DEATH(
        {
            FunctionThread thread([] {});
            thread.start();
            thread.start();
        },
        "never waited for");
}

} // namespace
