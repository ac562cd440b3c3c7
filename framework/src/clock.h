// A tick counter with a rate, converting media times between clocks and to and from the MPEG
// systems clocks: the 90 kHz presentation time (PTS) and the 27 MHz program clock reference (PCR).
#pragma once

#include <cstdint>

class JXClock {
public:
    static constexpr double kPTSRate = 90000.0;    // ticks per second of a PTS
    static constexpr double kPCRRate = 27000000.0; // ticks per second of a PCR

    explicit JXClock(double rate_);
    // The time of `time` re-expressed at the rate of `rateOf`.
    JXClock(const JXClock& time, const JXClock& rateOf);
    // The time of `base` at `factor` times its rate.
    JXClock(const JXClock& base, double factor);

    // Milliseconds.
    double getTime() const;
    // Takes the time of `time`; the own rate stays.
    void setTime(const JXClock& time);

    // Both wrap at 32 bits.
    void tick() { ticks += 1; }
    void tick(int n) { ticks += static_cast<uint32_t>(n); }

    // A PTS split as the 33-bit MPEG value is coded: the top bit (unused: the tick count has 32
    // bits), bits 15 to 31 and bits 0 to 14.
    void setPTSTime(uint32_t top, uint32_t high, uint32_t low);
    uint64_t getPTSTime() const;
    void getPTSTime(uint32_t& top, uint32_t& high, uint32_t& low, uint32_t offsetMs) const;

    // A PCR as its 90 kHz base and its 27 MHz extension (0 to 299).
    void getPCRTime(uint32_t& top, uint32_t& base, uint32_t& extension) const;
    void setPCRTime(uint32_t top, uint32_t base, uint32_t extension);

    uint32_t getTicks() const { return ticks; }
    double getRate() const { return rate; }

private:
    uint32_t ticks = 0;
    double rate;
};
