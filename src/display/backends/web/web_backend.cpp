// The browser's back end: the functions the services call, on the game's
// worker thread (whose body, run_game, is in web_main.cpp). Keys come from
// the page through the key buffer; the page presents the machine's memory
// and plays the bells off their count.
//
// The polls, the speed measurement and the colour-register loads run
// paced to the real clock as in the window
// (display/backends/shared/paced_game_thread.h): the worker runs at most a
// millisecond ahead and otherwise waits, for the clock or for a key.
#include "display/backend.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/backends/web/web_state.h"
#include "display/platform/empty_steps.h"

web_state& web() {
    static web_state state;
    return state;
}

void backend_run_steps(int32_t count) {
    if (charge_paced_steps(web().pace, count))
        wait_for_real_clock(web().pace);
}

bool backend_key_waiting() {
    return paced_key_waiting(web().pace);
}

int backend_read_key() {
    return read_paced_key(web().pace, key_reader::key);
}

// The page types letters as the browser gives them, Caps Lock included.
int backend_read_line_key() {
    return read_paced_key(web().pace, key_reader::line);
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
    return paced_clock_seconds(web().pace);
}

// A load of the colour registers costs the processor 2.4 ms, as in the
// window, so that a fade lasts a quarter of a second.
void backend_registers_loaded() {
    backend_run_steps(register_load_steps);
}
