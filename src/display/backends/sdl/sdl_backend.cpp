// The window's back end: the functions the services call, on the game's
// thread (whose body, run_window_game, is in sdl_program.cpp). The game
// runs paced to the real clock (display/backends/shared/paced_game_thread.h):
// its polls and clock reads cost emulated time, and whenever it is its lead
// ahead of the real clock it waits on the key queue, so that a key ends the
// wait and is seen at the next poll, and its answer runs at once. Around
// that the window's own part: a game that has been told to stop leaves at
// its next service call, and what it drew is shown at its moment, an answer
// to a key whole.
//
// Nothing is locked per pixel: the presenter reads the machine's atomics
// whenever the change counter moved, and the game never waits for it. The
// game thread wakes the presenter with one SDL event per change it finds,
// so a frame follows a fade step at the next refresh and a key's answer at once.
#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "display/backend.h"
#include "display/backends/sdl/sdl_window.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/platform/machine.h"
#include "display/platform/paced_processor.h"
#include "display/platform/processor_costs.h"
#include "display/services.h"

namespace {

void leave_if_stopped() {
    if (threads().stop.load(std::memory_order_acquire))
        throw program_stop{0};
}

// SDL may wake the main thread's wait through the display; a display that
// is gone then stops the game thread in here, never inside a save.
void push_wake_event() {
    SDL_Event event{};
    event.type = threads().wake_event;
    threads().game_waking.store(true, std::memory_order_release);
    SDL_PushEvent(&event);
    threads().game_waking.store(false, std::memory_order_release);
}

// One SDL event per round of the presenter.
void wake_presenter_once() {
    if (threads().wake_pending.exchange(true, std::memory_order_acq_rel))
        return;
    push_wake_event();
}

// The presenter hears whether an answer to a key is being drawn before
// the game draws it.
void publish_answering() {
    const bool answering = threads().game.answering_key;
    if (threads().answering.load(std::memory_order_relaxed) != answering)
        threads().answering.store(answering, std::memory_order_release);
}

// What was drawn goes to the presenter at its moment, or, answering a key,
// whole once the answer is done (paced_game_thread.h, tell_presenter). The
// game polls in a hot loop, so the test is a relaxed load while nothing
// changed.
void show_what_is_due() {
    static uint32_t changes_told = 0;  // only the game thread touches it
    paced_game& game = threads().game;
    publish_answering();
    const bool changed = machine().changes.load(std::memory_order_relaxed) != changes_told;
    const bool tell = tell_presenter(game, changed);
    publish_answering();
    if (!tell)
        return;
    changes_told = machine().changes.load(std::memory_order_relaxed);
    threads().answers_done.store(game.answers_ended, std::memory_order_release);
    wake_presenter_once();
}

// Minimised: the emulated PC halts until the window is shown again. The
// timing log tells when it stopped and went on, and at which change.
void halt_while_minimised() {
    if (!threads().minimised.load(std::memory_order_acquire))
        return;
    log_suspend(threads().log, microseconds_since_start(),
                machine().changes.load(std::memory_order_relaxed));
    const int64_t halted_from = own_ns(threads().game.processor);
    halt_while_suspended(threads().game, threads().minimised);
    note_minimised_time(own_ns(threads().game.processor) - halted_from);
    log_resume(threads().log, microseconds_since_start(),
               machine().changes.load(std::memory_order_relaxed));
}

}  // namespace

void wake_presenter() {
    threads().wake_pending.store(true, std::memory_order_release);
    push_wake_event();
}

// ---- the back end's functions (called on the game thread) ------------------------

// Emulated time: the steps run at once while the processor is less than
// its lead ahead of the real clock; then it waits for the real clock, or
// for a key, which the poll that follows finds.
void backend_run_steps(int32_t count) {
    const bool look_at_clock = charge_paced_steps(threads().game, count);
    leave_if_stopped();
    if (look_at_clock)
        end_answer(threads().game);  // a key's answer had its lead: shown before the wait
    show_what_is_due();              // a change waits for its moment here
    if (!look_at_clock)
        return;
    leave_if_stopped();
    halt_while_minimised();
    leave_if_stopped();
    if (wait_for_real_clock(threads().game))
        leave_if_stopped();  // a key, or the stop
    show_what_is_due();
}

bool backend_key_waiting() {
    leave_if_stopped();
    const bool waiting = paced_key_waiting(threads().game);
    show_what_is_due();
    note_clip_moment();
    return waiting;
}

namespace {

int read_key_byte(key_reader reader) {
    leave_if_stopped();
    end_answer(threads().game);
    show_what_is_due();  // shown while the read waits
    clip_read_begins(!key_byte_waiting(threads().keys));
    const int byte = read_paced_key(threads().game, reader);
    clip_read_ends();
    publish_answering();
    log_key_read(threads().log, microseconds_since_start(), byte);
    return byte;
}

}  // namespace

int backend_read_key() {
    return read_key_byte(key_reader::key);
}

int backend_read_line_key() {
    return read_key_byte(key_reader::line);
}

bool backend_read_waits() {
    return !key_byte_waiting(threads().keys);
}

int64_t backend_halted_us() {
    return threads().game.halted_us;
}

void backend_replayed_poll() {
    leave_if_stopped();
    show_what_is_due();
    follow_replay_keys(threads().game);
}

void backend_replayed_clock(int games_begun) {
    leave_if_stopped();
    show_what_is_due();
    threads().game.games_begun = games_begun;
    follow_replay_keys(threads().game);
}

void backend_replayed_read(int, int64_t halted_us) {
    leave_if_stopped();
    show_what_is_due();
    replay_paced_read(threads().game, halted_us);
}

void backend_set_video_mode(int mode) {
    leave_if_stopped();
    threads().video_mode.store(mode, std::memory_order_relaxed);
    wake_presenter();
}

// Taken by the main thread, which shows it in the title.
void backend_report(const char* line) {
    {
        std::lock_guard<std::mutex> guard(threads().report_lock);
        threads().report = line;
    }
    wake_presenter();
}

void backend_sound_bell() {
    threads().bells.fetch_add(1, std::memory_order_release);
    ring_bell_player();
}

// The emulated PC's clock ticks in emulated time.
int32_t backend_current_time() {
    leave_if_stopped();
    show_what_is_due();
    note_clip_moment();
    return paced_clock_seconds(threads().game);
}

// A load of the colour registers costs the processor 2.4 ms, as the 768
// port writes did on the PC: the loads of a fade come at absolute moments,
// 2.4 ms apart in emulated time, however late a wake-up is.
//
// A load ends a key's answer (the fade a key begins shows its first step
// at once, the others at their moments). It is logged as it is made, before
// the presenter can hear of it: a frame drawn after the line's time shows
// the load (the presenter may draw the screen a step ahead of its moment,
// so a line written after the wait could come after the frame showing it).
void backend_registers_loaded() {
    leave_if_stopped();
    log_registers_loaded(threads().log, microseconds_since_start());
    end_answer(threads().game);
    show_what_is_due();
    backend_run_steps(register_load_steps);
}
