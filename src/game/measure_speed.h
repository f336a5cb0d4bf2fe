// The speed measurement that times the fall.
#pragma once

#include <cstdint>

// Fixed busy passes begun within one clock second; measured at the start
// of every game and by the "A" command. 32-bit, like fall_delay and the
// poll counter, so that fast processors do not overflow it.
extern int32_t speed_count;

// Waits for the start of a new clock second, then counts the passes begun
// within it into speed_count.
void measure_speed();
