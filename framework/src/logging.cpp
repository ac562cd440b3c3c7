#include "logging.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "mutex.h"

bool JXLogging::bDebugLogging = false;
JXLogger* JXLogging::pGlobalLogger = nullptr;

namespace {

constexpr size_t kMainBuffer = 200000;
constexpr size_t kOtherBuffer = 20000;

void emit(JXLogger* logger, const char* text) {
    logger->log(text);
    if (JXLogging::pGlobalLogger) JXLogging::pGlobalLogger->log(text);
    else std::printf("%s\n", text);
}

// Formats under the "log" mutex into a zeroed, bounded buffer and hands the line on.
void logWith(JXLogger* logger, size_t bufferSize, const char* format, va_list args) {
    Mutex lock("log", true);
    if (!logger) return;
    // One buffer per thread, allocated once, so no heap allocation happens per line.
    thread_local std::unique_ptr<char[]> main(new char[kMainBuffer]);
    thread_local std::unique_ptr<char[]> other(new char[kOtherBuffer]);
    char* buffer = bufferSize == kMainBuffer ? main.get() : other.get();
    buffer[0] = 0;
    std::vsnprintf(buffer, bufferSize, format, args);
    emit(logger, buffer);
}

} // namespace

void JXLogging::log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logWith(logger, kMainBuffer, format, args);
    va_end(args);
}

void JXLogging::logShort(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logWith(logger, kOtherBuffer, format, args);
    va_end(args);
}

void JXLogging::logDebug(const char* format, ...) {
    if (!bDebugLogging) return;
    va_list args;
    va_start(args, format);
    logWith(logger, kOtherBuffer, format, args);
    va_end(args);
}

void JXLogging::logError(const char* format, ...) {
    if (!bDebugLogging) return;
    va_list args;
    va_start(args, format);
    logWith(logger, kOtherBuffer, format, args);
    va_end(args);
}

bool JXLogging::doUserAbort() {
    if (JXLogger::bGlobalAbort) return true;
    if (!logger) return false;
    return logger->getUserAbort();
}
