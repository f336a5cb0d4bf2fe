// The emulated processor of fixed speed: what each service costs in steps,
// and how the processor keeps in step with a real clock. The real clock
// here is a simulated one, so that nothing depends on the test machine's
// load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/platform/paced_processor.h"
#include "display/platform/processor_costs.h"
#include "display/services.h"
#include "game/commands.h"
#include "game/game_main.h"
#include "game/measure_speed.h"
#include "game/well.h"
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
}

// The cost model of the drawing services and the key reads: 100 steps a
// call, 16 a pixel written, 24 a pixel read, 2 a byte of an image buffer,
// 120 and 64 pixels a character, 400 a key.
TEST(processor_costs, drawing_and_key_reads_cost_by_pixels_characters_and_calls) {
    std::vector<uint8_t> image(image_size(0, 0, 9, 7));
    char line[8] = {};
    struct cost_case {
        const char* what;
        std::function<void()> call;
        int64_t steps;
    };
    const std::vector<cost_case> cases = {
        {"a filled 10 x 8 cell", [] { draw_rectangle(filled, 0, 0, 9, 7); }, 100 + 80 * 16},
        {"its outline, corners twice", [] { draw_rectangle(outline, 0, 0, 9, 7); }, 100 + 36 * 16},
        {"a rectangle 5 x 5 of it on the screen",
         [] { draw_rectangle(filled, 315, 195, 330, 210); }, 100 + 25 * 16},
        {"a pixel", [] { set_pixel(5, 5); }, 116},
        {"a pixel off the screen", [] { set_pixel(-1, 0); }, 100},
        {"a pixel read", [] { (void)get_pixel(5, 5); }, 124},
        {"a pixel read off the screen", [] { (void)get_pixel(320, 0); }, 100},
        {"two characters", [] { output_text("AB"); }, 100 + 2 * (120 + 64 * 16)},
        {"no character", [] { output_text(""); }, 100},
        {"a cleared screen", [] { clear_screen(); }, 100 + 64000 * 16},
        {"a 10 x 8 image taken", [&] { get_image(0, 0, 9, 7, image.data()); },
         100 + 80 * 24 + 84 * 2},
        {"and put back", [&] { put_image(0, 0, image.data()); }, 100 + 80 * 16 + 84 * 2},
        {"a key read", [] { (void)read_key(); }, 400},
        {"a line of two keys and Enter, echoed", [&] { read_line(line, 8); },
         3 * 400 + 2 * (100 + 120 + 64 * 16)},
        {"colours and the text position",
         [] {
             set_colour(4);
             set_text_colour(5);
             set_text_position(3, 4);
             remap_palette(7, 0x010203);
         },
         0},
    };
    start_scratch_machine("kab<enter>");
    for (const cost_case& c : cases) {
        const int64_t before = steps_charged();
        c.call();
        EXPECT_EQ(steps_charged() - before, c.steps) << c.what;
    }
    EXPECT_STREQ(line, "ab");
}

// A move of a standard stone in the game: the key read, four cells erased
// and sixteen rings drawn, 13 664 steps (0.34 ms) that lengthen the fall
// step while the poll count goes on as for any poll.
TEST(processor_costs, a_move_costs_its_key_and_drawing) {
    start_scratch_machine("6");
    game_state game{};
    fill_stone_tables(game);
    start_new_game(game);
    game.current_index = 0;
    game.current_matrix = game.stone_shapes[0];
    game.stone_x = 5;
    game.stone_y = 3;
    const int64_t before = steps_charged();
    game.last_key = static_cast<uint8_t>(read_key());
    EXPECT_EQ(handle_key(game), key_outcome::go_on);
    EXPECT_EQ(game.stone_x, 6);
    const int64_t rings = 16 * 100 + 4 * (36 + 28 + 20 + 12) * 16;
    const int64_t erased = 4 * (100 + 80 * 16);
    EXPECT_EQ(steps_charged() - before, 400 + erased + rings);
    EXPECT_EQ(400 + erased + rings, 13664);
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
        {101000025, 4040001, 100000025},      // a step more: a stall, given up whole
        {300000000, 12000000, 299000000},     // 299 ms
        {5001000000, 200040000, 5000000000},  // a stalled process: 5 s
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

namespace {

// A level-1 fall step as the game makes it after a measurement of count
// passes: 5 x count polls; what it lasts on the host's clock.
double fall_step_on(simulated_host& host, paced_processor& p, int32_t count) {
    const int64_t start = host.now_ns;
    for (int32_t polls = 0; polls < 10 * count; polls += 2)
        charge(host, p, poll_steps + key_test_steps);
    return (host.now_ns - start) / 1e9;
}

}  // namespace

// A process that stands still during the measurement, before or inside the
// measured second, for longer than the processor can catch up: the time
// given up is none of the emulated PC's, so the measured second still
// holds a second's passes, and the game's fall step stays 0.8 s.
TEST(paced_processor, a_stall_during_the_measurement_changes_neither_count_nor_step) {
    struct stall_case {
        int64_t at_ns;  // real time of the stop; the measured second is 0.7 s to 1.7 s
        int64_t stall_ns;
    };
    const stall_case cases[] = {
        {600000000, 400000000},  {900000000, 400000000},  {1200000000, 400000000},
        {1650000000, 400000000}, {1000000000, 300000000}, {750000000, 5000000000},
        {1690000000, 150000000}, {1300000000, 60000000},
    };
    for (const stall_case& c : cases) {
        simulated_host host;
        host.stall_at_ns = c.at_ns;
        host.stall_ns = c.stall_ns;
        paced_processor p = start_processor(1700000000300000000);
        const int32_t count = measure_on(host, p);
        const std::string name =
            "stop of " + std::to_string(c.stall_ns) + " ns at " + std::to_string(c.at_ns) + " ns";
        EXPECT_EQ(host.stall_at_ns, -1) << name << ": the stop never came";
        if (c.stall_ns > max_lag_ns) {
            EXPECT_GE(p.given_up_ns, c.stall_ns - 2000000) << name;
            EXPECT_LE(p.given_up_ns, c.stall_ns) << name;
        } else {
            EXPECT_EQ(p.given_up_ns, 0) << name;
        }
        EXPECT_GE(count, 36363) << name;
        EXPECT_LE(count, 36364) << name;
        EXPECT_NEAR(fall_step_on(host, p, count), 0.800, 0.001) << name;
    }
}

// The clock of the emulated PC counts the time it ran and the time it
// stood halted, and none of the time given up.
// The browser's --start-time: the clock reads the time given when it is
// set, wherever the processor stands, and ticks on from there.
TEST(paced_processor, a_clock_set_reads_the_time_given_then_ticks_on) {
    paced_processor p = start_processor(5000000000000);
    add_steps(p, 3 * steps_per_second / 2);  // 1.5 s of drawing and fades
    set_clock(p, 1000000000000000);
    EXPECT_EQ(clock_seconds(p), 1000000);
    add_steps(p, steps_per_second - 1);
    EXPECT_EQ(clock_seconds(p), 1000000);
    add_steps(p, 1);
    EXPECT_EQ(clock_seconds(p), 1000001);
}

TEST(paced_processor, its_clock_skips_the_time_given_up) {
    paced_processor p = start_processor(1000000000000);  // second 1000
    add_steps(p, 40000);
    EXPECT_EQ(pace(p, 5001000000), 0);  // 5 s stalled and given up
    EXPECT_EQ(own_ns(p), 1000000);
    EXPECT_EQ(clock_seconds(p), 1000);
    add_steps(p, steps_per_second - 40000);
    EXPECT_EQ(clock_seconds(p), 1001);
    resume_at(p, 7000000000);  // halted until 7 s of real time
    EXPECT_EQ(own_ns(p), 7000000000 - 5000000000);
    EXPECT_EQ(clock_seconds(p), 1002);
}
