// The framework's error types and small helpers.
#pragma once

#include <cstdint>

// The framework's error, thrown by value. The message (at most 499 characters) is printed to
// standard output when the error is made, so a failure deep in a worker always leaves a trace.
class JXException {
public:
    static constexpr int kMessageSize = 500;

    explicit JXException(const char* text);
    JXException(const JXException&) = default;
    JXException& operator=(const JXException&) = default;

    const char* what() const { return message; }

    char message[kMessageSize];
};

// Thrown when a stream cannot be opened, or for an operation a stream does not support.
class JXStreamException : public JXException {
public:
    explicit JXStreamException(const char* text) : JXException(text) {}
};

// Milliseconds since the start of the second of the first call.
int32_t myclock();

// The four bytes of a 32-bit value in reverse order.
uint32_t jx_htonl(uint32_t value);
