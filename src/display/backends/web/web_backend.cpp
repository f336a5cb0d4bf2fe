// The browser's back end: the functions the services call, on the game's
// worker thread (whose body, run_web_game, is in web_main.cpp). Keys come from
// the page through the key buffer; the page presents the machine's memory
// and plays the bells off their count.
//
// The polls, the speed measurement and the colour-register loads run
// paced to the real clock as in the window
// (display/backends/shared/paced_game_thread.h), which runs the worker
// up to 16 ms ahead before it waits, for the clock or for a key: each wait
// costs the browser a wake-up. What the game draws still reaches the page
// at its own moment: a change of the machine's memory waits for it, then
// wakes the page; what answers a key wakes it once the answer is done.
#include "display/backend.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/backends/web/web_state.h"
#include "display/platform/paced_processor.h"
#include "display/platform/processor_costs.h"

namespace {

// What was drawn reaches the page at its moment, or, answering a key,
// whole once the answer is done.
void tell_page() {
    paced_game& pace = web().pace;
    if (!tell_presenter(pace, screen_changed_since_wake()))
        return;
    web().answers_told.store(pace.answers_told, std::memory_order_release);
    wake_page(false);
}

}  // namespace

void backend_run_steps(int32_t count) {
    paced_game& pace = web().pace;
    const bool look_at_clock = charge_paced_steps(pace, count);
    if (look_at_clock)
        end_answer(pace);  // a key's answer had its lead: shown before the wait
    tell_page();
    if (look_at_clock) {
        halt_while_hidden(pace);
        wait_for_real_clock(pace);
        web().own_ms.store(static_cast<uint32_t>(own_ns(pace.processor) / 1'000'000),
                           std::memory_order_relaxed);
        tell_page();
    }
}

bool backend_key_waiting() {
    const bool waiting = paced_key_waiting(web().pace);
    tell_page();
    return waiting;
}

int backend_read_key() {
    end_answer(web().pace);
    tell_page();
    return read_paced_key(web().pace, key_reader::key);
}

// The page types letters as the browser gives them, Caps Lock included.
// While the game reads a line (the name entry), the page offers a text
// field, which opens a phone's keyboard.
int backend_read_line_key() {
    web().reading_line.store(true, std::memory_order_release);
    end_answer(web().pace);
    tell_page();
    wake_page(true);
    try {
        const int byte = read_paced_key(web().pace, key_reader::line);
        web().reading_line.store(false, std::memory_order_release);
        wake_page(true);
        return byte;
    } catch (...) {
        web().reading_line.store(false, std::memory_order_release);
        throw;
    }
}

bool backend_read_waits() {
    return false;
}

int64_t backend_halted_us() {
    return web().pace.halted_us;
}

void backend_replayed_poll() {
    follow_replay_keys(web().pace);
}

void backend_replayed_clock(int games_begun) {
    web().pace.games_begun = games_begun;
    follow_replay_keys(web().pace);
}

void backend_replayed_read(int, int64_t halted_us) {
    replay_paced_read(web().pace, halted_us);
}

void backend_set_video_mode(int mode) {
    web().video_mode.store(mode, std::memory_order_release);
}

// The page's console shows standard error, where the line already is.
void backend_report(const char*) {}

void backend_sound_bell() {
    web().bells.fetch_add(1, std::memory_order_release);
    wake_page(true);
}

// The emulated PC's clock ticks in emulated time; a --start-time fixes
// its first reading.
int32_t backend_current_time() {
    return paced_clock_seconds(web().pace);
}

// A load of the colour registers costs the processor 2.4 ms, as in the
// window, so that a fade lasts a quarter of a second. It ends a key's
// answer and is shown at its moment, as in the window.
void backend_registers_loaded() {
    end_answer(web().pace);
    tell_page();
    backend_run_steps(register_load_steps);
}
