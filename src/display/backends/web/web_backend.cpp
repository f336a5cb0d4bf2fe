// The browser's back end: the functions the services call, on the game's
// worker thread, and that thread's body. Keys come from the page through
// the key buffer; the page presents the machine's memory and plays the
// bells off their count.
//
// The polls, the speed measurement and the colour-register loads run
// paced to the real clock as in the window
// (display/backends/shared/paced_game_thread.h): the worker runs at most a
// millisecond ahead and otherwise waits, for the clock or for a key.
#include <chrono>

#include "display/backend.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/backends/web/web_state.h"
#include "display/platform/empty_steps.h"

namespace {

// Only the game's thread touches it.
paced_game game_pace;

}  // namespace

web_state& web() {
    static web_state state;
    return state;
}

// The emulated PC's clock is the calendar's when the game starts, or the
// --start-time given to the page.
void run_game() {
    const int64_t wall_ns = web().clock_fixed
                                ? static_cast<int64_t>(web().clock_start) * 1'000'000'000
                                : calendar_now_ns();
    const int status =
        run_paced_game(game_pace, web().keys, std::chrono::steady_clock::now(), wall_ns);
    web().game_status.store(status, std::memory_order_relaxed);
    web().game_done.store(true, std::memory_order_release);
}

void backend_run_steps(int32_t count) {
    if (charge_paced_steps(game_pace, count))
        wait_for_real_clock(game_pace);
}

bool backend_key_waiting() {
    return paced_key_waiting(game_pace);
}

int backend_read_key() {
    return read_paced_key(game_pace, key_reader::key);
}

// The page types letters as the browser gives them, Caps Lock included.
int backend_read_line_key() {
    return read_paced_key(game_pace, key_reader::line);
}

void backend_set_video_mode(int mode) {
    web().video_mode.store(mode, std::memory_order_release);
}

void backend_sound_bell() {
    web().bells.fetch_add(1, std::memory_order_release);
}

// The emulated PC's clock ticks in emulated time.
int32_t backend_current_time() {
    return paced_clock_seconds(game_pace);
}

// A load of the colour registers costs the processor 2.4 ms, as in the
// window, so that a fade lasts a quarter of a second.
void backend_registers_loaded() {
    backend_run_steps(register_load_steps);
}
