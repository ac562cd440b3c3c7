// Worker threads over POSIX threads, with priorities inherited from thread to thread.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <mutex>

// A subclass puts its work in execute; start runs it on a new thread and wait blocks until it
// has finished. The text of an exception that escapes execute becomes the thread's error.
//
// Every started thread is released exactly once: a thread with deleteWhenDone detaches itself
// and deletes its own object when done (the owner must not touch it after start); any other is
// joined by the first wait, or by the destructor when nobody waited. The destructor's join comes
// after a subclass's members are gone, so an owner that deletes a running thread must wait
// first.
class Thread {
public:
    static constexpr int kErrorSize = 1000;
    static constexpr int kLowestPriorities = 5; // priorities 0 to 5 are lowest, 6 and more highest

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void execute() = 0;

    // 0 when the thread was started, else the POSIX error number. Starting a thread that is
    // still running or was never waited for is a programming error and ends the process.
    int start();
    static void* EntryPoint(void* object);
    // Runs execute with its bookkeeping; called on the new thread.
    void run();
    // Blocks until run has finished (at once when it already has) and returns true; the timeout
    // is ignored. Calling it before start is a programming error and ends the process.
    bool wait(long timeout);

    void setError(const char* text);
    bool hasError();
    // destination must hold kErrorSize bytes.
    void getError(char* destination);

    static void sleep(int ms);
    static void yield();
    static pthread_t getThreadId();
    static void printThreadStats();
    // Self-test of threads and of the named mutex "threadtest"; true when it found no error.
    static bool doThreadTest(int threadCount, int runs);

    // The Thread running on the current thread, and that thread's priority + 1 (none or 0: no
    // priority), created once per process with the first Thread.
    static pthread_key_t thread_id_key;
    static pthread_key_t priority_key;

    bool finished = false;
    char errorText[kErrorSize] = {};
    bool deleteWhenDone = false; // read when the thread starts
    int priority = -1;           // negative: inherit from the starting thread
    pthread_t handle{};

private:
    static void make_key();

    // Completion signal: armed by start, released at the end of run; wait blocks on it.
    struct RunLock {
        std::mutex mutex;
        std::condition_variable released;
        bool armed = false;
    };
    RunLock runLock;
    bool everStarted = false; // start has created a thread at least once
    bool joinable = false;    // a thread was created and is neither joined nor detached
    bool selfDelete = false;  // deleteWhenDone as it was at start
};

// One test thread of doThreadTest: each run stores id × 1000 and id × 1000 + 1 in the shared
// results under the named mutex "threadtest", with a sleep between the two.
class ThreadTest : public Thread {
public:
    ThreadTest(int id, int runs, int* resultCount, int* results);
    ~ThreadTest() override = default;

    void execute() override;

    int id;
    int runs;
    int* resultCount; // shared by all test threads, guarded by "threadtest"
    int* results;
};
