// A converter delegate that records every answer, for tests to count and wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ConverterInterface.h"

class RecordingDelegate : public ConverterDelegate {
public:
    enum Kind { Read, Thumbnail, Conversion };
    struct Answer {
        Kind kind;
        std::optional<ConverterError> error;
        std::thread::id thread;
    };

    void finishedRead(ConverterInterface&, const ConverterError* error) override { record(Read, error); }
    void finishedConversion(ConverterInterface&, const ConverterError* error) override {
        record(Conversion, error);
    }
    void finishedThumbnail(ConverterInterface&, const ConverterError* error) override {
        record(Thumbnail, error);
    }

    // Waits (at most timeout) until count answers have come; true when they have.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] { return answers.size() >= count; });
    }
    std::vector<Answer> all() {
        std::lock_guard<std::mutex> guard(lock);
        return answers;
    }
    size_t count() {
        std::lock_guard<std::mutex> guard(lock);
        return answers.size();
    }

private:
    void record(Kind kind, const ConverterError* error) {
        std::lock_guard<std::mutex> guard(lock);
        answers.push_back(
            {kind, error ? std::optional<ConverterError>(*error) : std::nullopt, std::this_thread::get_id()});
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<Answer> answers;
};
