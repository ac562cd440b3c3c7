// A property source for the browser's tests: counts its calls, answers durations from a table and a
// plain picture for frames, and can hold every call until released (or cancelled).
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include <QImage>
#include <QString>
#include <QStringList>

#include "BrowserPropertySource.h"

namespace test {

// What every source made by one factory shares.
struct FakeSourceState {
    std::mutex lock;
    std::condition_variable changed;
    std::map<QString, double> durations; // by path; others read as 0
    QStringList noFrame;                 // paths without a frame
    QStringList durationReads;
    QStringList frames;
    bool hold = false;       // holds readDuration calls
    bool holdFrames = false; // holds movieFrame calls
    int held = 0;            // calls waiting now
    int cancels = 0;

    // Waits (bounded) until `count` calls are held.
    bool waitHeld(int count, int limitMs = 10000) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(limitMs), [&] { return held >= count; });
    }
    void release() {
        std::lock_guard guard(lock);
        hold = false;
        holdFrames = false;
        changed.notify_all();
    }
};

class FakePropertySource : public BrowserPropertySource {
public:
    explicit FakePropertySource(std::shared_ptr<FakeSourceState> state_) : state(std::move(state_)) {}

    double readDuration(const QString& path) override {
        std::unique_lock guard(state->lock);
        state->durationReads << path;
        wait(guard, state->hold);
        auto found = state->durations.find(path);
        return found == state->durations.end() ? 0.0 : found->second;
    }
    QImage movieFrame(const QString& path) override {
        std::unique_lock guard(state->lock);
        state->frames << path;
        wait(guard, state->holdFrames);
        if (cancelled || state->noFrame.contains(path)) return QImage();
        QImage frame(320, 240, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::red);
        return frame;
    }
    void cancel() override {
        std::lock_guard guard(state->lock);
        cancelled = true;
        ++state->cancels;
        state->changed.notify_all();
    }

    static BrowserPropertySourceFactory factory(const std::shared_ptr<FakeSourceState>& state) {
        return [state] { return std::make_unique<FakePropertySource>(state); };
    }

private:
    void wait(std::unique_lock<std::mutex>& guard, const bool& holding) {
        if (!holding) return;
        ++state->held;
        state->changed.notify_all();
        state->changed.wait(guard, [&] { return !holding || cancelled; });
        --state->held;
    }

    std::shared_ptr<FakeSourceState> state;
    bool cancelled = false; // under state->lock
};

} // namespace test
