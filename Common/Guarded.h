// A value behind its own lock: readers on other threads always get a whole copy, never a value
// while it is written. For plain fields that are read across threads one at a time.
#pragma once

#include <mutex>
#include <utility>

template <typename T> class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T initial) : value(std::move(initial)) {}

    T get() const {
        std::lock_guard guard(lock);
        return value;
    }
    void set(T next) {
        std::lock_guard guard(lock);
        value = std::move(next);
    }

private:
    mutable std::mutex lock;
    T value{};
};
