// The unit of busy work that fall timing is counted in, and the emulated
// processor that runs it. The speed measurement makes 1000 empty steps per
// pass and reads the clock once; every keyboard poll makes poll_steps of
// them and tests the keyboard. Each of these costs steps of a processor of
// fixed speed, steps_per_second, and so do a key read and the drawing
// services, by the cost model below; the back end decides what a step
// costs the host (nothing headless; on the window, emulated time kept in
// step with the real clock).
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

// What the drawing services and a key read cost on the emulated PC: a
// graphics card on the expansion bus and a graphics library called for
// every rectangle, pixel, text and image move. The figures:
// - Every call of draw_rectangle, set_pixel, get_pixel, output_text,
//   get_image, put_image and clear_screen: 100 steps (2.5 us: the far call,
//   its arguments, the clipping).
// - A pixel written to the screen: 16 steps (0.4 us, a byte over the bus
//   with the card's wait states); a pixel read from it: 24 (0.6 us). Only
//   pixels on the screen are written or read; a clipped part costs nothing.
// - A byte of an image buffer in main memory, read or written: 2 steps.
// - A character drawn: 120 steps (its glyph found and its cell's address),
//   then its 64 pixels written.
// - A key read (read_key, and each key of read_line): 400 steps (10 us, the
//   firmware's keyboard service).
// An outline writes its four sides, the corners twice. So a move of a
// four-cell stone (4 filled cells erased and 16 rings drawn, 704 pixels)
// and its key cost 13 664 steps, 0.34 ms: 40 moves in a level-1 fall step
// lengthen it from 0.800 s to 0.814 s.
constexpr int32_t service_call_steps = 100;
constexpr int32_t pixel_write_steps = 16;
constexpr int32_t pixel_read_steps = 24;
constexpr int32_t buffer_byte_steps = 2;
constexpr int32_t character_steps = 120;
constexpr int32_t key_read_steps = 400;
