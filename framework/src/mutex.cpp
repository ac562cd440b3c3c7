#include "mutex.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

bool bInitialised = false;
pthread_mutex_t mutex_single;
bool bSingleFailed = false;
char names[Mutex::kMaxNames][Mutex::kNameSize];
pthread_mutex_t mutexes[Mutex::kMaxNames];
int mutexCount = 0;
std::once_flag initOnce;

// Finds the mutex of a name, registering the name on first use. Runs under mutex_single.
pthread_mutex_t* findOrRegister(const char* name) {
    for (int i = 0; i < mutexCount; ++i) {
        if (std::strcmp(names[i], name) == 0) return &mutexes[i];
    }
    // A full table or an over-long name must never write past the table.
    if (mutexCount >= Mutex::kMaxNames || std::strlen(name) >= static_cast<size_t>(Mutex::kNameSize))
        return nullptr;
    std::strcpy(names[mutexCount], name);
    pthread_mutex_init(&mutexes[mutexCount], nullptr);
    return &mutexes[mutexCount++];
}

} // namespace

MutexObject::MutexObject() {
    if (pthread_mutex_init(&mutex, nullptr) != 0) throw "Thread Error";
}

MutexObject::~MutexObject() { pthread_mutex_destroy(&mutex); }

void Mutex::Init() {
    std::call_once(initOnce, [] {
        bInitialised = true;
        if (pthread_mutex_init(&mutex_single, nullptr) != 0) bSingleFailed = true;
        std::memset(names, 0, sizeof(names));
    });
    if (bSingleFailed) throw "???";
}

void Mutex::Destroy() { pthread_mutex_destroy(&mutex_single); }

int Mutex::registeredCount() {
    Init();
    pthread_mutex_lock(&mutex_single);
    int n = mutexCount;
    pthread_mutex_unlock(&mutex_single);
    return n;
}

Mutex::Mutex(const char* name, bool lock) {
    Init();
    if (!lock) return;
    int rc = pthread_mutex_lock(&mutex_single);
    if (rc == ENOSYS) throw "ENOSYS";
    if (rc != 0) throw "Bad Mutex";
    pthread_mutex_t* selected = findOrRegister(name ? name : "");
    pthread_mutex_unlock(&mutex_single);
    if (!selected) throw "Bad Mutex";
    // Locked outside the guard so a wait on a busy name does not block lookups of other names.
    pthread_mutex_lock(selected);
    held = selected;
}

Mutex::Mutex(MutexObject& object, bool lock) {
    if (!lock) return;
    Init();
    pthread_mutex_lock(&object.mutex);
    held = &object.mutex;
}

Mutex::~Mutex() { Release(); }

void Mutex::Release() {
    if (!held) return;
    pthread_mutex_unlock(held);
    held = nullptr;
}
