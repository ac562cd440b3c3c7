#include "jx.h"

#include <cstdio>
#include <cstring>
#include <sys/time.h>

JXException::JXException(const char* text) {
    std::memset(message, 0, sizeof(message));
    if (!text) return;
    std::strncpy(message, text, kMessageSize - 1);
    std::printf("JXException: %s\n", message);
}

int32_t myclock() {
    static long start_clock_s = 0;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    if (start_clock_s == 0) start_clock_s = tv.tv_sec;
    return static_cast<int32_t>((tv.tv_sec - start_clock_s) * 1000 + tv.tv_usec / 1000);
}

uint32_t jx_htonl(uint32_t value) {
    return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}
