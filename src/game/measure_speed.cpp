// The speed measurement: how many fixed busy passes fit into one clock
// second. The fall step is counted in keyboard polls against this figure.
#include "game/measure_speed.h"

#include "display/platform/processor_costs.h"
#include "display/services.h"

int32_t speed_count = 0;

// Waits for the start of a new clock second, then counts the passes of one
// clock read, one increment and 1000 empty steps begun within that second.
void measure_speed() {
    speed_count = 0;
    int32_t t = current_time();
    while (current_time() == t) {
    }
    t = current_time();
    while (current_time() == t) {
        ++speed_count;
        run_empty_steps(1000);
    }
}
