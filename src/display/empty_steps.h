// The unit of busy work that fall timing is counted in: one step is one
// increment and test of a volatile 16-bit index, which the compiler must
// carry out one by one. The speed measurement makes 1000 of them per pass;
// every keyboard poll makes poll_steps of them, so that the poll's cost is
// a fixed fraction of a measuring pass on any processor.
#pragma once

#include <cstdint>

inline void run_empty_steps(int16_t count) {
    for (volatile int16_t i = 0; i < count; i = static_cast<int16_t>(i + 1)) {
    }
}

// A fall step of fall_delay = (11 - level) * speed_count makes
// (11 - level) * speed_count / 2 polls, and speed_count passes fill one
// second, so it lasts (11 - level) / 2 * (poll cost / pass cost) seconds.
// For 0.8 s at level 1 a poll must cost 0.16 of a pass: 160 of its 1000
// empty steps. The clock read of a pass and the queue test of a poll are
// small beside these and roughly cancel; bench/fall_timing measures the
// ratio on the real clock.
constexpr int16_t poll_steps = 160;
