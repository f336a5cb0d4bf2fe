// The emulated processor of fixed speed, kept in step with a real clock:
// it runs steps_per_second steps in a second of emulated time, and emulated
// time may run ahead of the real clock by at most max_lead_ns before the
// processor waits for the real clock to catch up. A back end that shows the
// game in real time owns one on the game's thread (the window and the
// browser through display/backends/shared/paced_game_thread.h, the null
// back end itself); the routines here only do the arithmetic, the back end
// reads its clock and waits.
//
// When the host falls behind (a stalled process, a host far slower than
// the processor) the processor runs without waiting until it has caught up,
// at most max_lag_ns of it; time lost beyond that is given up, so emulated
// time then falls behind the real clock, as a slow PC's processor would.
#pragma once

#include <cstdint>

#include "display/platform/empty_steps.h"

constexpr int64_t max_lead_ns = 1'000'000;
constexpr int64_t max_lag_ns = 100'000'000;
constexpr int64_t ns_per_step = 1'000'000'000 / steps_per_second;
static_assert(ns_per_step * steps_per_second == 1'000'000'000,
              "a step is a whole number of nanoseconds");

struct paced_processor {
    int64_t steps = 0;          // run since the start: emulated time
    int64_t free_until = 0;     // steps that may run before the real clock is read again
    int64_t wall_start_ns = 0;  // the calendar time (since 1970) at step 0
    int64_t given_up_ns = 0;    // emulated time lost to a host that fell behind
    int64_t waits = 0;          // times the processor was ahead and waited
};

inline int64_t emulated_ns(const paced_processor& p) {
    return p.steps * ns_per_step;
}

// A processor at step 0, at real time 0, on the calendar at wall_start_ns.
paced_processor start_processor(int64_t wall_start_ns);

// Charges count steps; true when the processor has used up the time it may
// run without looking at the real clock: call pace() then.
inline bool add_steps(paced_processor& p, int64_t count) {
    p.steps += count;
    return p.steps >= p.free_until;
}

// With the real clock at now_ns (since the processor's start): 0 when the
// processor may go on, else the nanoseconds to wait until the real clock
// reaches emulated time; after the wait, pace() again.
int64_t pace(paced_processor& p, int64_t now_ns);

// The processor was halted (waiting for a key): it goes on from now_ns.
void resume_at(paced_processor& p, int64_t now_ns);

// The calendar second at the processor's present moment: the clock of the
// emulated PC, which ticks in emulated time.
int32_t clock_seconds(const paced_processor& p);
