// --start-time T of the window and the browser: the emulated clock's first
// reading, in seconds since 1970, so that the first game's stones are
// known (display/backends/shared/paced_game_thread.h, fixed_clock_s).
#pragma once

#include <cstdint>

// Digits alone, at most 2^31 - 1 (the seconds a PC's clock can hold);
// false, seconds untouched, for anything else.
bool read_start_time(const char* text, int64_t& seconds);
