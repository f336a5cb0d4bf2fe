// The emulated processor of fixed speed, kept in step with a real clock:
// it runs steps_per_second steps in a second of emulated time, and emulated
// time may run ahead of the real clock by at most its lead (max_lead_ns
// unless the back end chose another) before the processor waits for the
// real clock to catch up. A back end that shows the
// game in real time owns one on the game's thread (the window and the
// browser through display/backends/shared/paced_game_thread.h, the null
// back end itself); the routines here only do the arithmetic, the back end
// reads its clock and waits.
//
// When the host falls behind by up to max_lag_ns (late wake-ups, a host
// slower than the processor for a while) the processor runs without
// waiting until it has caught up. A lag beyond that is a stall (a stopped
// process, a suspended machine): it is given up whole. Time given up is
// none of the emulated PC's: no step runs in it and its clock does not
// count it, so a second on that clock always holds a second's steps, and
// nothing of a stall is made up by running faster afterwards.
#pragma once

#include <cstdint>

#include "display/platform/processor_costs.h"

constexpr int64_t max_lead_ns = 1'000'000;
constexpr int64_t max_lag_ns = 100'000'000;
constexpr int64_t ns_per_step = 1'000'000'000 / steps_per_second;
static_assert(ns_per_step * steps_per_second == 1'000'000'000,
              "a step is a whole number of nanoseconds");

struct paced_processor {
    // Where the processor stands on the real clock, in steps since its
    // start: the steps run, the halts, and the time given up.
    int64_t steps = 0;
    int64_t free_until = 0;         // steps that may run before the real clock is read again
    int64_t wall_start_ns = 0;      // the calendar time (since 1970) at the start
    int64_t given_up_ns = 0;        // real time given up to a host that fell behind
    int64_t waits = 0;              // times the processor was ahead and waited
    int64_t lead_ns = max_lead_ns;  // how far ahead of the real clock it may run
};

// The moment of the real clock (since the processor's start) that the
// processor has reached: a back end waits until then.
inline int64_t emulated_ns(const paced_processor& p) {
    return p.steps * ns_per_step;
}

// The emulated PC's own time since the start: the steps it ran and the
// time it stood halted, never the time given up.
inline int64_t own_ns(const paced_processor& p) {
    return emulated_ns(p) - p.given_up_ns;
}

// A processor at step 0, at real time 0, on the calendar at wall_start_ns,
// running at most lead_ns ahead of the real clock.
paced_processor start_processor(int64_t wall_start_ns, int64_t lead_ns = max_lead_ns);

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

// A key came: the processor may run one more lead from where it stands
// before it looks at the real clock again, so that what answers the key is
// computed at once, not in slices paced to the real clock.
void run_on_for_key(paced_processor& p);

// Sets the emulated PC's clock: it reads calendar_ns (since 1970) now and
// ticks on in emulated time from there.
void set_clock(paced_processor& p, int64_t calendar_ns);

// The emulated PC's clock: the calendar second at the start, advanced by
// the PC's own time.
int32_t clock_seconds(const paced_processor& p);
