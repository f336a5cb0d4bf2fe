// The browser's back end: the functions the services call, on the game's
// worker thread. Keys come from the page through the key buffer; the page
// presents the machine's memory and plays the bells off their count.
//
// The polls, the speed measurement and the colour-register loads run on
// the emulated processor of fixed speed (display/paced_processor.h), paced
// to the real clock as in the window: the worker runs at most a
// millisecond ahead and otherwise waits, for the clock or for a key.
#include <chrono>

#include "display/backend.h"
#include "display/backends/web/web_state.h"
#include "display/platform/paced_processor.h"

namespace {

using steady = std::chrono::steady_clock;

// Only the game's thread touches these.
struct game_processor {
    paced_processor processor;
    steady::time_point start;
    uint32_t pushes_seen = 0;
    bool started = false;
};

game_processor game_cpu;

int64_t real_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - game_cpu.start)
        .count();
}

// Started at the game's first call: the emulated PC's clock is the
// calendar's at that moment, or the --start-time given to the page.
paced_processor& processor() {
    if (!game_cpu.started) {
        game_cpu.started = true;
        game_cpu.start = steady::now();
        const int64_t wall_ns = web().clock_fixed
                                    ? static_cast<int64_t>(web().clock_start) * 1'000'000'000
                                    : std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count();
        game_cpu.processor = start_processor(wall_ns);
        resume_at(game_cpu.processor, 0);
        game_cpu.pushes_seen = key_pushes(web().keys);
    }
    return game_cpu.processor;
}

int read_key_byte(key_reader reader) {
    paced_processor& p = processor();
    const bool waits = !key_byte_waiting(web().keys);
    int byte = wait_key_byte(web().keys, reader);
    if (byte < 0)
        throw program_stop{0};
    if (waits)
        resume_at(p, real_ns());
    game_cpu.pushes_seen = key_pushes(web().keys);
    return byte;
}

}  // namespace

web_state& web() {
    static web_state state;
    return state;
}

void backend_run_steps(int32_t count) {
    paced_processor& p = processor();
    if (!add_steps(p, count))
        return;
    while (pace(p, real_ns()) > 0) {
        const auto deadline = game_cpu.start + std::chrono::nanoseconds(emulated_ns(p));
        if (wait_for_push(web().keys, game_cpu.pushes_seen, deadline)) {
            game_cpu.pushes_seen = key_pushes(web().keys);
            return;
        }
    }
}

bool backend_key_waiting() {
    processor();
    game_cpu.pushes_seen = key_pushes(web().keys);
    return key_byte_waiting(web().keys);
}

int backend_read_key() {
    return read_key_byte(key_reader::key);
}

// The page types letters as the browser gives them, Caps Lock included.
int backend_read_line_key() {
    return read_key_byte(key_reader::line);
}

void backend_set_video_mode(int mode) {
    web().video_mode.store(mode, std::memory_order_release);
}

// The page's console shows standard error, where the line already is.
void backend_report(const char*) {}

void backend_sound_bell() {
    web().bells.fetch_add(1, std::memory_order_release);
}

// The emulated PC's clock ticks in emulated time.
int32_t backend_current_time() {
    return clock_seconds(processor());
}

// A load of the colour registers costs the processor 2.4 ms, as in the
// window, so that a fade lasts a quarter of a second.
void backend_registers_loaded() {
    backend_run_steps(register_load_steps);
}
