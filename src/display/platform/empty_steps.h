// The unit of busy work that fall timing is counted in, and the emulated
// processor that runs it. The speed measurement makes 1000 empty steps per
// pass and reads the clock once; every keyboard poll makes poll_steps of
// them and tests the keyboard. Each of these costs steps of a processor of
// fixed speed, steps_per_second; the back end decides what a step costs the
// host (nothing headless; on the window, emulated time kept in step with
// the real clock).
#pragma once

#include <cstdint>

// Runs count empty steps on the emulated processor.
void run_empty_steps(int16_t count);

// The emulated processor's speed: 40 million steps in a second of emulated
// time, 25 ns a step. A poll (176 steps) then comes every 4.4 us of emulated
// time, so a key is seen within microseconds; a measuring pass is 1100
// steps, so speed_count is about 36 364 and the largest fall delay
// (10 x speed_count) stays far inside 32 bits. The window's host makes
// about 230 000 polls a second, a fraction of a percent of a core.
constexpr int64_t steps_per_second = 40'000'000;

// A fall step of fall_delay = (11 - level) * speed_count makes
// (11 - level) * speed_count / 2 polls, and speed_count passes fill one
// second, so it lasts (11 - level) / 2 * (poll cost / pass cost) seconds.
// For 0.8 s at level 1 a poll must cost 0.16 of a pass: 160 + 16 steps
// against 1000 + 100.
constexpr int16_t poll_steps = 160;
// Testing the keyboard and reading the clock: the calls into the PC's
// firmware that a poll and a measuring pass make besides their empty steps.
constexpr int32_t key_test_steps = 16;
constexpr int32_t clock_read_steps = 100;
// A load of all 256 colour registers took about 2.4 ms on the PC (768 port
// writes), so that a fade of 101 loads lasts a quarter of a second. The
// window charges it to the processor, so that a fade's loads come 2.4 ms
// apart in emulated time.
constexpr int32_t register_load_steps = 96'000;
