// Base of every class that logs: printf-style lines, one process-wide lock per line.
#pragma once

#include <concepts>
#include <string>

#include "loggers.h"

class JXLogging {
public:
    JXLogging() = default;
    explicit JXLogging(JXLogger* logger_) : logger(logger_) {}
    virtual ~JXLogging() = default;

    void setLogger(JXLogger* logger_) { logger = logger_; }
    JXLogger* getLogger() const { return logger; }
    static void setDebugLogging(bool on) { bDebugLogging = on; }

    // Never pass outside text as the format: use log("%s", text).
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The string form formats with a 20000-byte bound, like logDebug.
    template <typename S, typename... Args>
    requires std::same_as<S, std::string>
    void log(const S& format, Args... args) { logShort(format.c_str(), args...); }
    void logDebug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool doUserAbort();

    static bool bDebugLogging;
    static JXLogger* pGlobalLogger; // when set, receives every line in place of the echo

protected:
    void logShort(const char* format, ...);

    JXLogger* logger = nullptr; // not owned; null switches logging off
};
