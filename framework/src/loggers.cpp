#include "loggers.h"

#include <cstdio>
#include <cstring>

bool JXLogger::bGlobalAbort = false;

void JXLogger::setPercentage(double percent) {
    percentage = percent;
    if (listener) listener->percentageChanged(this);
}

void JXLogger::setPercentage(int done, int total) {
    setPercentage(static_cast<uint64_t>(static_cast<int64_t>(done)), static_cast<uint64_t>(static_cast<int64_t>(total)));
}

void JXLogger::setPercentage(uint64_t done, uint64_t total) {
    setPercentage(total != 0 ? static_cast<double>(done) * 100.0 / static_cast<double>(total) : -1.0);
}

void JXLogger::setUserAbort(bool abort) { userAbort = abort; }

bool JXLogger::getUserAbort() { return userAbort || bGlobalAbort; }

double JXLogger::getPercentage() { return percentage; }

const char* JXLogger::getString() { return nullptr; }

void JXLogger::timerReset() {
    for (Timer& t : timers) {
        t.count = 0;
        t.totalMs = 0;
    }
}

void JXLogger::timerLog() {
    log("---Timers---");
    for (int i = 0; i < kTimerCount; ++i) {
        if (timers[i].count == 0) continue;
        char line[512];
        auto name = timerNames.find(i);
        if (name != timerNames.end()) {
            std::snprintf(line, sizeof(line), "  %s = %lims (%li)", name->second.c_str(),
                          static_cast<long>(timers[i].totalMs), static_cast<long>(timers[i].count));
        } else {
            std::snprintf(line, sizeof(line), "  Timer%02i = %lims (%li)", i, static_cast<long>(timers[i].totalMs),
                          static_cast<long>(timers[i].count));
        }
        log(line);
    }
}

JXStringLogger::JXStringLogger(int capacity_) : capacity(capacity_ > 0 ? capacity_ : 1) {
    buffer = new char[capacity]();
}

JXStringLogger::~JXStringLogger() { delete[] buffer; }

void JXStringLogger::log(const char* line) {
    if (full) return;
    std::memset(work, 0, sizeof(work));
    size_t n = line ? std::strlen(line) : 0;
    if (n > static_cast<size_t>(kMaxLine)) n = kMaxLine - 1;
    if (line) std::memcpy(work, line, n);
    work[n] = '\n';
    if (static_cast<int64_t>(textLength) + static_cast<int64_t>(n) + 1 < capacity) {
        std::memcpy(buffer + textLength, work, n + 1);
        textLength += static_cast<int32_t>(n + 1);
    } else {
        full = true;
    }
}

const char* JXStringLogger::getString() { return buffer; }

int JXStringLogger::getLog(char* destination) {
    std::memcpy(destination, buffer, static_cast<size_t>(textLength) + 1);
    return textLength;
}

void JXStringLogger::clear() {
    std::memset(buffer, 0, static_cast<size_t>(capacity));
    textLength = 0;
    full = false;
}
