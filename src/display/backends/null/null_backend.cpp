// The null back end: a machine with no screen to show, no speaker, and the
// emulated processor paced to the real clock as in the window
// (display/platform/paced_processor.h), so that the fall-timing benchmark measures
// the game's timing as a player gets it. Its clock is the processor's
// calendar clock. Its keyboard holds only what press_null_keys put there;
// a read that would wait for a key ends the program, since none will come.
#include "display/backends/null/null_backend.h"

#include <chrono>
#include <string>
#include <thread>

#include "display/backend.h"
#include "display/platform/paced_processor.h"

namespace {

using steady = std::chrono::steady_clock;

struct null_machine {
    steady::time_point start = steady::now();
    paced_processor processor =
        start_processor(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
    std::string keys;  // pressed and not read yet
};

null_machine& null_state() {
    static null_machine state;
    return state;
}

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - null_state().start)
        .count();
}

}  // namespace

void backend_run_steps(int32_t count) {
    paced_processor& processor = null_state().processor;
    if (!add_steps(processor, count))
        return;
    while (int64_t wait = pace(processor, now_ns()))
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

void press_null_keys(const char* bytes) {
    null_state().keys += bytes;
}

bool backend_key_waiting() {
    return !null_state().keys.empty();
}

int backend_read_key() {
    std::string& keys = null_state().keys;
    if (keys.empty())
        throw program_stop{3};
    const int byte = static_cast<unsigned char>(keys.front());
    keys.erase(0, 1);
    return byte;
}

int backend_read_line_key() {
    return backend_read_key();
}

bool backend_read_waits() {
    return false;
}

int64_t backend_halted_us() {
    return 0;
}

void backend_replayed_poll() {}

void backend_replayed_clock(int) {}

void backend_replayed_read(int, int64_t halted_us) {
    paced_processor& p = null_state().processor;
    resume_at(p, emulated_ns(p) + halted_us * 1000);
}

void backend_set_video_mode(int) {}

void backend_report(const char*) {}

void backend_sound_bell() {}

int32_t backend_current_time() {
    return clock_seconds(null_state().processor);
}

void backend_registers_loaded() {}
