#include "thread.h"

#include <sched.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "jx.h"
#include "mutex.h"

pthread_key_t Thread::thread_id_key;
pthread_key_t Thread::priority_key;

namespace {

pthread_once_t key_once = PTHREAD_ONCE_INIT;

constexpr const char* kUnknownException = "Unknown Exception";
constexpr const char* kThreadTestMutex = "threadtest";
constexpr const char* kStartLine = "Start Id %i, run %i (%i)\n";
constexpr const char* kEndLine = "End   Id %i, run %i\n";
constexpr const char* kLongSleepLine = "long sleep %i\n";
constexpr const char* kIncorrectBufferCount = "Incorrect buffer count";
constexpr const char* kIncorrectBufferPair = "Incorrect buffer pair";
constexpr const char* kFinishedLine = "Finished Thread test(%i), error = %s";
constexpr int kFinishedNumber = 104;
// Linux numbers its policies differently from where this class began; SCHED_OTHER has one
// priority (0), so priorities change nothing and need no real-time rights.
constexpr int kSchedulingPolicy = SCHED_OTHER;

[[noreturn]] void misuse(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

} // namespace

void Thread::make_key() {
    pthread_key_create(&thread_id_key, nullptr);
    pthread_key_create(&priority_key, nullptr);
}

Thread::Thread() {
    pthread_once(&key_once, make_key);
}

Thread::~Thread() {
    if (!joinable) return;
    // Deleted on its own thread by its own work: nobody else can join it.
    if (pthread_equal(pthread_self(), handle))
        pthread_detach(handle);
    else
        pthread_join(handle, nullptr);
}

int Thread::start() {
    if (joinable) misuse("Thread::start - the thread was started before and never waited for");
    if (priority < 0) {
        const auto inherited = reinterpret_cast<std::intptr_t>(pthread_getspecific(priority_key));
        if (inherited != 0) priority = static_cast<int>(inherited - 1);
    }
    finished = false;
    {
        std::lock_guard<std::mutex> lock(runLock.mutex);
        runLock.armed = true;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (priority >= 0) {
        sched_param parameters{};
        parameters.sched_priority = priority > kLowestPriorities ? sched_get_priority_max(kSchedulingPolicy)
                                                                 : sched_get_priority_min(kSchedulingPolicy);
        pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy(&attributes, kSchedulingPolicy);
        pthread_attr_setschedparam(&attributes, &parameters);
    }
    // A self-deleting thread may be gone as soon as it exists: decide everything before creating
    // it and touch nothing of the object afterwards.
    selfDelete = deleteWhenDone;
    const bool mine = !selfDelete;
    joinable = mine;
    everStarted = true;
    pthread_t created;
    const int result = pthread_create(mine ? &handle : &created, &attributes, EntryPoint, this);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        // No thread exists, so the object is still the owner's.
        joinable = false;
        everStarted = false;
        std::lock_guard<std::mutex> lock(runLock.mutex);
        runLock.armed = false;
    }
    return result;
}

void* Thread::EntryPoint(void* object) {
    auto* thread = static_cast<Thread*>(object);
    const bool deleteWhenDone = thread->selfDelete;
    if (deleteWhenDone) pthread_detach(pthread_self());
    try {
        thread->run();
    } catch (...) {
    }
    if (deleteWhenDone) delete thread;
    return nullptr;
}

void Thread::run() {
    pthread_setspecific(thread_id_key, this);
    if (priority >= 0)
        pthread_setspecific(priority_key, reinterpret_cast<void*>(std::intptr_t{priority} + 1));
    errorText[0] = '\0';
    finished = false;
    try {
        execute();
    } catch (const JXException& e) {
        setError(e.what());
    } catch (...) {
        setError(kUnknownException);
    }
    finished = true;
    {
        std::lock_guard<std::mutex> lock(runLock.mutex);
        runLock.armed = false;
    }
    runLock.released.notify_all();
}

bool Thread::wait(long /*timeout*/) {
    if (!everStarted) misuse("Thread::wait - the thread was never started");
    {
        std::unique_lock<std::mutex> lock(runLock.mutex);
        runLock.released.wait(lock, [this] { return !runLock.armed; });
    }
    if (joinable) {
        pthread_join(handle, nullptr);
        joinable = false;
    }
    return true;
}

void Thread::setError(const char* text) {
    std::snprintf(errorText, sizeof(errorText), "%s", text);
}

bool Thread::hasError() {
    return static_cast<signed char>(errorText[0]) > 0;
}

void Thread::getError(char* destination) {
    std::memcpy(destination, errorText, std::strlen(errorText) + 1);
}

void Thread::sleep(int ms) {
    if (ms <= 0) return;
    std::this_thread::sleep_for(std::chrono::seconds(ms / 1000) + std::chrono::milliseconds(ms % 1000));
}

void Thread::yield() {
    sched_yield();
}

pthread_t Thread::getThreadId() {
    return pthread_self();
}

void Thread::printThreadStats() {}

bool Thread::doThreadTest(int threadCount, int runs) {
    const int total = threadCount * runs;
    std::vector<int> results(2 * static_cast<size_t>(total > 0 ? total : 0));
    int resultCount = 0;
    std::vector<std::unique_ptr<Thread>> threads;
    for (int id = 0; id < threadCount; ++id) {
        threads.push_back(std::make_unique<ThreadTest>(id, runs, &resultCount, results.data()));
        threads.back()->start();
    }
    bool allFinished;
    do {
        allFinished = true;
        for (auto& thread : threads) {
            thread->wait(0);
            allFinished = allFinished && thread->finished;
        }
    } while (!allFinished);

    bool error = false;
    if (resultCount != 2 * total) {
        std::printf("%s", kIncorrectBufferCount);
        error = true;
    } else {
        for (int k = 0; k < total; ++k) {
            if (results[2 * k + 1] != results[2 * k] + 1) {
                std::printf("%s", kIncorrectBufferPair);
                error = true;
                break;
            }
        }
    }
    threads.clear();
    std::printf(kFinishedLine, kFinishedNumber, error ? "true" : "faalse");
    std::fflush(stdout);
    return !error;
}

ThreadTest::ThreadTest(int id_, int runs_, int* resultCount_, int* results_)
    : id(id_), runs(runs_), resultCount(resultCount_), results(results_) {}

void ThreadTest::execute() {
    for (int i = 0; i < runs; ++i) {
        {
            Mutex lock(kThreadTestMutex);
            const int d = std::rand() % 50;
            std::printf(kStartLine, id, i, d);
            results[(*resultCount)++] = id * 1000;
            sleep(d);
            results[(*resultCount)++] = id * 1000 + 1;
            std::printf(kEndLine, id, i);
        }
        if (std::rand() % 10 == 9) {
            std::printf(kLongSleepLine, id);
            sleep(std::rand() % 1000);
        } else {
            sleep(std::rand() % 50);
        }
    }
}
