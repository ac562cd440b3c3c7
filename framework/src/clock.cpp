#include "clock.h"

#include <cmath>

namespace {

// Truncates toward zero into the 32-bit tick count. Counts that do not fit wrap modulo 2^32, as
// counting up does; a value that is not a number or negative gives 0.
uint32_t toTicks(double value) {
    if (!(value > 0.0)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(std::fmod(std::trunc(value), 4294967296.0)));
}

// Seconds of a tick count at a rate.
double seconds(uint32_t ticks, double rate) {
    return ticks / rate;
}

} // namespace

JXClock::JXClock(double rate_) : rate(rate_) {}

JXClock::JXClock(const JXClock& time, const JXClock& rateOf)
    : ticks(toTicks(seconds(time.ticks, time.rate) * rateOf.rate)), rate(rateOf.rate) {}

JXClock::JXClock(const JXClock& base, double factor)
    : ticks(toTicks(seconds(base.ticks, base.rate) * factor * base.rate)), rate(factor * base.rate) {}

double JXClock::getTime() const {
    return ticks * 1000.0 / rate;
}

void JXClock::setTime(const JXClock& time) {
    ticks = toTicks(seconds(time.ticks, time.rate) * rate);
}

void JXClock::setPTSTime(uint32_t, uint32_t high, uint32_t low) {
    rate = kPTSRate;
    ticks = (high << 15) + low;
}

uint64_t JXClock::getPTSTime() const {
    if (rate == kPTSRate) return ticks;
    double value = ticks * (kPTSRate / rate);
    return value > 0.0 ? static_cast<uint64_t>(value) : 0;
}

void JXClock::getPTSTime(uint32_t& top, uint32_t& high, uint32_t& low, uint32_t offsetMs) const {
    auto value = static_cast<int64_t>((offsetMs / 1000.0 + seconds(ticks, rate)) * kPTSRate);
    auto bits = static_cast<uint32_t>(value);
    top = 0;
    high = bits >> 15;
    low = bits & 0x7FFF;
}

void JXClock::getPCRTime(uint32_t& top, uint32_t& base, uint32_t& extension) const {
    double t = seconds(ticks, rate) * kPTSRate;
    double whole = std::trunc(t);
    top = 0;
    base = static_cast<uint32_t>(static_cast<uint64_t>(whole));
    extension = static_cast<uint32_t>((t - whole) * 300.0);
}

void JXClock::setPCRTime(uint32_t, uint32_t base, uint32_t extension) {
    rate = kPCRRate;
    ticks = base * 300u + extension;
}
