// The emulated processor of fixed speed: what each service costs in steps,
// and how the processor keeps in step with a real clock. The real clock
// here is a simulated one, so that nothing depends on the test machine's
// load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "display/platform/empty_steps.h"
#include "display/platform/paced_processor.h"
#include "display/services.h"
#include "game/measure_speed.h"
#include "test_support.h"

namespace {

int64_t steps_charged() {
    return headless_counters().steps;
}

}  // namespace

TEST(processor_costs, a_poll_is_176_steps_a_clock_read_100_and_a_pass_1100) {
    start_scratch_machine();
    int64_t before = steps_charged();
    key_waiting();
    EXPECT_EQ(steps_charged() - before, 176);
    before = steps_charged();
    current_time();
    EXPECT_EQ(steps_charged() - before, 100);
    before = steps_charged();
    run_empty_steps(1000);
    EXPECT_EQ(steps_charged() - before, 1000);
    // Nothing else costs steps: drawing and reading a key are free.
    before = steps_charged();
    set_colour(4);
    draw_rectangle(filled, 0, 0, 319, 199);
    EXPECT_EQ(steps_charged() - before, 0);
}

// With --ticks 10: one read to start, ten until the second changes, one for
// the new second, then eight passes and the read that ends them: 21 reads
// and 8 passes of 1000 steps.
TEST(processor_costs, the_measurement_charges_its_reads_and_passes) {
    start_scratch_machine("", 10);
    measure_speed();
    EXPECT_EQ(speed_count, 8);
    EXPECT_EQ(headless_counters().clock_reads, 21);
    EXPECT_EQ(steps_charged(), 21 * 100 + 8 * 1000);
}

// A fall step at level 1 is 5 x speed_count polls, and speed_count passes
// fill a second: 0.8 s whatever the speed, when a poll costs 0.16 of a pass.
TEST(processor_costs, a_level_1_fall_step_is_eight_tenths_of_a_second) {
    start_scratch_machine();
    int64_t before = steps_charged();
    key_waiting();
    const int64_t poll = steps_charged() - before;
    before = steps_charged();
    current_time();
    run_empty_steps(1000);
    const int64_t pass = steps_charged() - before;
    EXPECT_EQ(5 * poll * 10, 8 * pass);
    // At 40 MHz: 36 363.6 passes a second, a poll every 4.4 us.
    EXPECT_EQ(steps_per_second, 40000000);
    EXPECT_EQ(poll * ns_per_step, 4400);
}

TEST(paced_processor, runs_a_millisecond_ahead_then_waits_for_the_real_clock) {
    paced_processor p = start_processor(0);
    // 1 ms of steps (40 000) run without a look at the clock.
    EXPECT_FALSE(add_steps(p, 39999));
    EXPECT_TRUE(add_steps(p, 1));
    // The host ran them in 10 us: wait 990 us, until real time is 1 ms.
    EXPECT_EQ(pace(p, 10000), 990000);
    EXPECT_EQ(p.waits, 1);
    // Woken 50 us late: go on, and run freely to 1 ms past that.
    EXPECT_EQ(pace(p, 1050000), 0);
    EXPECT_EQ(p.free_until, 82000);
    EXPECT_EQ(p.given_up_ns, 0);
}

TEST(paced_processor, catches_up_a_short_delay_and_gives_up_a_long_one) {
    struct lag_case {
        int64_t now_ns;       // real time at the look, with the processor at 1 ms
        int64_t steps_after;  // where the processor then stands
        int64_t given_up_ns;
    };
    const lag_case cases[] = {
        {1000000, 40000, 0},                  // in step
        {60000000, 40000, 0},                 // 59 ms behind: caught up by running
        {101000000, 40000, 0},                // 100 ms behind: still caught up
        {300000000, 8000000, 199000000},      // 299 ms: only the last 100 ms caught up
        {5001000000, 196040000, 4900000000},  // a stalled process: 5 s lost
    };
    for (const lag_case& c : cases) {
        paced_processor p = start_processor(0);
        add_steps(p, 40000);
        EXPECT_EQ(pace(p, c.now_ns), 0) << c.now_ns;
        EXPECT_EQ(p.steps, c.steps_after) << c.now_ns;
        EXPECT_EQ(p.given_up_ns, c.given_up_ns) << c.now_ns;
        EXPECT_EQ(p.free_until, (c.now_ns + 1000000) / 25) << c.now_ns;
    }
}

TEST(paced_processor, a_halt_goes_on_from_the_moment_it_ends) {
    paced_processor p = start_processor(0);
    add_steps(p, 1000);
    resume_at(p, 5000000000);  // a key after 5 s
    EXPECT_EQ(p.steps, 200000000);
    EXPECT_EQ(p.given_up_ns, 0);
    EXPECT_FALSE(add_steps(p, 39999));
    // Ahead of the real clock a halt changes nothing.
    const int64_t steps = p.steps;
    resume_at(p, 5000000000);
    EXPECT_EQ(p.steps, steps);
}

TEST(paced_processor, its_clock_ticks_in_emulated_time) {
    paced_processor p = start_processor(999999999975);  // 25 ns before second 1000
    EXPECT_EQ(clock_seconds(p), 999);
    add_steps(p, 1);
    EXPECT_EQ(clock_seconds(p), 1000);
    add_steps(p, steps_per_second - 1);
    EXPECT_EQ(clock_seconds(p), 1000);
    add_steps(p, 1);
    EXPECT_EQ(clock_seconds(p), 1001);
}

namespace {

// A host for the processor: every charge costs it host_ns of real time, a
// wait ends late_ns after its deadline, and once (at stall_at_ns of real
// time) the process stands still for stall_ns.
struct simulated_host {
    int64_t host_ns = 30;
    int64_t late_ns = 60000;
    int64_t stall_at_ns = -1;
    int64_t stall_ns = 0;
    int64_t now_ns = 0;
    int64_t largest_lead_ns = 0;
};

void charge(simulated_host& host, paced_processor& p, int64_t steps) {
    host.now_ns += host.host_ns;
    if (host.stall_at_ns >= 0 && host.now_ns >= host.stall_at_ns) {
        host.now_ns += host.stall_ns;
        host.stall_at_ns = -1;
    }
    if (add_steps(p, steps)) {
        while (int64_t wait = pace(p, host.now_ns))
            host.now_ns += wait + host.late_ns;
    }
    host.largest_lead_ns = std::max(host.largest_lead_ns, emulated_ns(p) - host.now_ns);
}

// The speed measurement as the game makes it, on the simulated host.
int32_t measure_on(simulated_host& host, paced_processor& p) {
    auto read_clock = [&] {
        charge(host, p, clock_read_steps);
        return clock_seconds(p);
    };
    int32_t count = 0;
    int32_t t = read_clock();
    while (read_clock() == t) {
    }
    t = read_clock();
    while (read_clock() == t) {
        ++count;
        charge(host, p, 1000);
    }
    return count;
}

}  // namespace

// 40 000 000 / 1100 = 36 363.6 passes begin in an emulated second, however
// late the host wakes; it never runs more than a millisecond (and one pass)
// ahead of the real clock, and waits about once a millisecond.
TEST(paced_processor, the_measurement_counts_the_same_passes_on_a_slow_or_late_host) {
    for (const int64_t late_ns : {0, 60000, 3000000, 40000000}) {
        simulated_host host;
        host.late_ns = late_ns;
        paced_processor p = start_processor(1700000000300000000);
        const int32_t count = measure_on(host, p);
        EXPECT_GE(count, 36363) << late_ns;
        EXPECT_LE(count, 36364) << late_ns;
        EXPECT_LE(host.largest_lead_ns, 1000000 + 1100 * 25) << late_ns;
        EXPECT_EQ(p.given_up_ns, 0) << late_ns;
        // 1.7 s in all: the wait for the new second, then the second.
        EXPECT_NEAR(host.now_ns / 1e9, 1.7, 0.05) << late_ns;
        if (late_ns == 0) {
            EXPECT_NEAR(static_cast<double>(p.waits), 1700, 20);
        }
    }
}

// A process that stands still for 300 ms during the measured second loses
// what cannot be caught up: 200 ms less the up to 1 ms the processor was
// ahead when it stopped, so a fifth fewer passes ((1 s - 0.2 s) / 27.5 us),
// as on a slower PC.
TEST(paced_processor, a_stall_in_the_measured_second_counts_fewer_passes) {
    simulated_host host;
    host.stall_at_ns = 1000000000;  // 0.7 s into the measured second
    host.stall_ns = 300000000;
    paced_processor p = start_processor(1700000000300000000);
    const int32_t count = measure_on(host, p);
    EXPECT_GE(p.given_up_ns, 198900000);
    EXPECT_LE(p.given_up_ns, 200000000);
    EXPECT_GE(count, 29090);
    EXPECT_LE(count, 29132);
}
