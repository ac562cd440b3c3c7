// Process-wide mutexes taken by name, and a mutex owned as an object.
#pragma once

#include <pthread.h>

// A POSIX mutex with default (non-recursive) attributes owned by its holder.
class MutexObject {
public:
    MutexObject();
    ~MutexObject();
    MutexObject(const MutexObject&) = delete;
    MutexObject& operator=(const MutexObject&) = delete;

    pthread_mutex_t mutex;
};

// Scoped lock. Every Mutex built with the same name locks the same process-wide mutex, so code
// can exclude other code without sharing an object. Failures throw bare text pointers.
class Mutex {
public:
    static constexpr int kMaxNames = 100;
    static constexpr int kNameSize = 255; // a name holds at most 254 characters

    Mutex(const char* name, bool lock = true);
    Mutex(MutexObject& object, bool lock = true);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Release();

    static void Init();
    static void Destroy();

    // Number of names registered so far (for diagnostics and tests).
    static int registeredCount();

private:
    pthread_mutex_t* held = nullptr;
};
