// Log sinks: the abstract logger with progress and abort, and the fixed-buffer string logger.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class JXLogger;

// Told when the double form of setPercentage stores a new value.
class JXLoggerListener {
public:
    virtual ~JXLoggerListener() = default;
    virtual void percentageChanged(JXLogger* logger) = 0;
};

class JXLogger {
public:
    struct Timer {
        int32_t count = 0;
        int32_t totalMs = 0;
        int32_t mark = 0;
    };
    static constexpr int kTimerCount = 20;

    virtual void log(const char* line) = 0;
    virtual ~JXLogger() = default;
    virtual void setPercentage(double percent);
    virtual void setPercentage(int done, int total);
    virtual void setPercentage(uint64_t done, uint64_t total);
    virtual void setUserAbort(bool abort);
    virtual bool getUserAbort();
    virtual double getPercentage();
    virtual const char* getString();

    void timerReset();
    void timerLog();

    double percentage = 0.0; // -1.0 when no total was known
    bool userAbort = false;
    Timer timers[kTimerCount];
    std::map<int, std::string> timerNames;
    JXLoggerListener* listener = nullptr; // not owned

    static bool bGlobalAbort;
};

// Collects whole lines in one buffer of fixed capacity. Once a line does not fit, every later
// line is dropped until clear(), so the log never grows and never holds half a line.
class JXStringLogger : public JXLogger {
public:
    static constexpr int kMaxLine = 20000;

    explicit JXStringLogger(int capacity);
    ~JXStringLogger() override;
    JXStringLogger(const JXStringLogger&) = delete;
    JXStringLogger& operator=(const JXStringLogger&) = delete;

    void log(const char* line) override;
    const char* getString() override;
    int getLog(char* destination);
    void clear();

    int32_t length() const { return textLength; }
    bool isFull() const { return full; }

private:
    char* buffer;
    int32_t textLength = 0;
    bool full = false;
    int32_t capacity;
    char work[kMaxLine + 2];
};
