// Keyboard, bell, clock and random numbers.
#include <cstdio>

#include "display/backend.h"
#include "display/platform/processor_costs.h"
#include "display/platform/service_state.h"
#include "display/recording/replay.h"
#include "display/services.h"

void run_empty_steps(int16_t count) {
    backend_run_steps(count);
}

bool key_waiting() {
    backend_run_steps(poll_steps + key_test_steps);
    return answered_key_waiting();
}

// The key costs its read once it has come (a wait for it halts the
// processor instead).
int read_key() {
    const int key = answered_read_key() & 255;
    backend_run_steps(key_read_steps);
    return key;
}

void report_problem(const char* line) {
    std::fprintf(stderr, "zantik: %s\n", line);
    std::fflush(stderr);
    backend_report(line);
}

void sound_bell() {
    backend_sound_bell();
}

int32_t current_time() {
    backend_run_steps(clock_read_steps);
    return answered_current_time();
}

// The portable generator of the C standard's example, so that a seed
// always gives the same stones.
void seed_random(int seed) {
    service_state_of_machine().random_state = static_cast<uint32_t>(seed) & 0xFFFFu;
}

int random_number() {
    auto& state = service_state_of_machine().random_state;
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}
