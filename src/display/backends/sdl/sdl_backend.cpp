// The window's back end: the functions the services call, on the game's
// thread (whose body, run_game, is in sdl_program.cpp). The game runs paced to the real clock
// (display/backends/shared/paced_game_thread.h): its polls and clock reads
// cost emulated time, and whenever it is a millisecond ahead of the real
// clock it waits on the key queue, so that a key ends the wait and is seen
// at the next poll. Around that the window's own part: a game that has
// been told to stop leaves at its next service call, and what it drew is
// shown before it waits.
//
// Nothing is locked per pixel: the presenter reads the machine's atomics
// whenever the change counter moved, and the game never waits for it. The
// game thread wakes the presenter with one SDL event per change it finds,
// so a frame follows a fade step at the next refresh and a key at once.
#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "display/backend.h"
#include "display/backends/sdl/sdl_window.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/platform/machine.h"
#include "display/platform/processor_costs.h"
#include "display/services.h"

namespace {

void leave_if_stopped() {
    if (shared().stop.load(std::memory_order_acquire))
        throw program_stop{0};
}

// SDL may wake the main thread's wait through the display; a display that
// is gone then stops the game thread in here, never inside a save.
void push_wake_event() {
    SDL_Event event{};
    event.type = shared().wake_event;
    shared().game_waking.store(true, std::memory_order_release);
    SDL_PushEvent(&event);
    shared().game_waking.store(false, std::memory_order_release);
}

// One SDL event per round of the presenter: the game polls in a hot loop,
// so the test is a single relaxed load while nothing changed.
void wake_presenter_on_change() {
    static uint32_t changes_seen = 0;  // only the game thread touches it
    uint32_t changes = machine().changes.load(std::memory_order_relaxed);
    if (changes == changes_seen)
        return;
    changes_seen = changes;
    if (shared().wake_pending.exchange(true, std::memory_order_acq_rel))
        return;
    push_wake_event();
}

// Minimised: the emulated PC halts until the window is shown again. The
// timing log tells when it stopped and went on, and at which change.
void halt_while_minimised() {
    if (!shared().minimised.load(std::memory_order_acquire))
        return;
    log_suspend(shared().log, microseconds_since_start(),
                machine().changes.load(std::memory_order_relaxed));
    halt_while_suspended(shared().game, shared().minimised);
    log_resume(shared().log, microseconds_since_start(),
               machine().changes.load(std::memory_order_relaxed));
}

}  // namespace

void wake_presenter() {
    shared().wake_pending.store(true, std::memory_order_release);
    push_wake_event();
}

// ---- the back end's functions (called on the game thread) ------------------------

// Emulated time: the steps run at once while the processor is less than a
// millisecond ahead of the real clock; then it waits for the real clock,
// or for a key, which the poll that follows finds.
void backend_run_steps(int32_t count) {
    if (!charge_paced_steps(shared().game, count))
        return;
    leave_if_stopped();
    wake_presenter_on_change();  // what was drawn is shown during the wait
    halt_while_minimised();
    leave_if_stopped();
    if (wait_for_real_clock(shared().game))
        leave_if_stopped();  // a key, or the stop
}

bool backend_key_waiting() {
    leave_if_stopped();
    wake_presenter_on_change();
    return paced_key_waiting(shared().game);
}

namespace {

int read_key_byte(key_reader reader) {
    leave_if_stopped();
    wake_presenter_on_change();
    const int byte = read_paced_key(shared().game, reader);
    log_key_read(shared().log, microseconds_since_start(), byte);
    return byte;
}

}  // namespace

int backend_read_key() {
    return read_key_byte(key_reader::key);
}

int backend_read_line_key() {
    return read_key_byte(key_reader::line);
}

int64_t backend_halted_us() {
    return shared().game.halted_us;
}

void backend_replayed_poll() {
    leave_if_stopped();
    wake_presenter_on_change();
    follow_replay_keys(shared().game);
}

void backend_replayed_clock(int games_begun) {
    leave_if_stopped();
    wake_presenter_on_change();
    shared().game.games_begun = games_begun;
    follow_replay_keys(shared().game);
}

void backend_replayed_read(int, int64_t halted_us) {
    leave_if_stopped();
    wake_presenter_on_change();
    replay_paced_read(shared().game, halted_us);
}

void backend_set_video_mode(int mode) {
    leave_if_stopped();
    shared().video_mode.store(mode, std::memory_order_relaxed);
    wake_presenter();
}

// Taken by the main thread, which shows it in the title.
void backend_report(const char* line) {
    {
        std::lock_guard<std::mutex> guard(shared().report_lock);
        shared().report = line;
    }
    wake_presenter();
}

void backend_sound_bell() {
    shared().bells.fetch_add(1, std::memory_order_release);
    ring_bell_player();
}

// The emulated PC's clock ticks in emulated time.
int32_t backend_current_time() {
    leave_if_stopped();
    wake_presenter_on_change();
    return paced_clock_seconds(shared().game);
}

// A load of the colour registers costs the processor 2.4 ms, as the 768
// port writes did on the PC: the loads of a fade come at absolute moments,
// 2.4 ms apart in emulated time, however late a wake-up is.
void backend_registers_loaded() {
    leave_if_stopped();
    log_registers_loaded(shared().log, microseconds_since_start());
    backend_run_steps(register_load_steps);
}
