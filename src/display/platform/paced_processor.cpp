/*
 * Keeps a processor's step count in line with clock readings the caller passes in. Once add_steps
 * reports that free_until is reached, pace either returns a wait or grants a new free stretch. A
 * stall advances steps and given_up_ns together, so the emulated clock does not jump.
 */
#include "display/platform/paced_processor.h"

#include <algorithm>

namespace {

// Rounds up, so the step is never earlier than ns: 26 ns gives step 2, at 50 ns.
int64_t steps_at(int64_t ns) {
    return (ns + ns_per_step - 1) / ns_per_step;
}

void run_freely_until(paced_processor& p, int64_t now_ns) {
    p.free_until = steps_at(now_ns + p.lead_ns);
}

}  // namespace

paced_processor start_processor(int64_t wall_start_ns, int64_t lead_ns) {
    paced_processor p;
    p.wall_start_ns = wall_start_ns;
    p.lead_ns = lead_ns;
    run_freely_until(p, 0);
    return p;
}

int64_t pace(paced_processor& p, int64_t now_ns) {
    const int64_t behind = now_ns - emulated_ns(p);
    if (behind > max_lag_ns) {
        const int64_t from = p.steps;
        p.steps = steps_at(now_ns);
        p.given_up_ns += (p.steps - from) * ns_per_step;
    }
    const int64_t lead = emulated_ns(p) - now_ns;
    if (lead > 0) {
        ++p.waits;
        return lead;
    }
    run_freely_until(p, now_ns);
    return 0;
}

void resume_at(paced_processor& p, int64_t now_ns) {
    // A processor already ahead keeps its position; otherwise the halt counts as its own time,
    // since given_up_ns is untouched.
    if (emulated_ns(p) < now_ns)
        p.steps = steps_at(now_ns);
    run_freely_until(p, now_ns);
}

void run_on_for_key(paced_processor& p) {
    p.free_until = std::max(p.free_until, p.steps + steps_at(p.lead_ns));
}

void set_clock(paced_processor& p, int64_t calendar_ns) {
    p.wall_start_ns = calendar_ns - own_ns(p);
}

int32_t clock_seconds(const paced_processor& p) {
    return static_cast<int32_t>((p.wall_start_ns + own_ns(p)) / 1'000'000'000);
}
