// The window's back end: the functions the services call, on the game's
// thread, and that thread's body. The game runs the emulated processor of
// fixed speed (display/paced_processor.h): its polls and clock reads cost
// emulated time, and whenever it is a millisecond ahead of the real clock
// it waits on the key queue, so that a key ends the wait and is seen at
// the next poll.
//
// Nothing is locked per pixel: the presenter reads the machine's atomics
// whenever the change counter moved, and the game never waits for it. The
// game thread wakes the presenter with one SDL event per change it finds,
// so a frame follows a fade step at the next refresh and a key at once.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "display/backend.h"
#include "display/backends/sdl/sdl_window.h"
#include "display/backends/shared/replay_pace.h"
#include "display/platform/empty_steps.h"
#include "display/platform/machine.h"
#include "display/platform/paced_processor.h"
#include "display/platform/replay.h"
#include "display/services.h"

namespace {

// The emulated processor and the key pushes it has seen; only the game
// thread touches them.
struct game_processor {
    paced_processor processor;
    uint32_t pushes_seen = 0;
    int64_t halted_us = 0;  // in the last read
    replay_pace replay;     // while a replay is shown
};

game_processor game_cpu;

int64_t real_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - shared().start)
        .count();
}

// The processor starts when the game does; its calendar clock is the
// system's at that moment.
void start_game_processor() {
    const int64_t now = real_ns();
    const int64_t wall_now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    game_cpu.processor = start_processor(wall_now - now);
    resume_at(game_cpu.processor, now);
    game_cpu.pushes_seen = key_pushes(shared().keys);
}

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

void wake_presenter() {
    shared().wake_pending.store(true, std::memory_order_release);
    push_wake_event();
}

}  // namespace

void run_game() {
    game_thread_started();
    start_game_processor();
    const int status = run_zantik_main();
    shared().game_status.store(status, std::memory_order_relaxed);
    shared().game_done.store(true, std::memory_order_release);
    wake_presenter();
}

// ---- the back end's functions (called on the game thread) ------------------------

// Emulated time: the steps run at once while the processor is less than a
// millisecond ahead of the real clock; then it waits for the real clock,
// or for a key, which the poll that follows finds.
namespace {

// A replay's keys: the player's controls, not the game's. A pause waits
// here for the next p (or X, or the window's end).
void follow_replay_keys() {
    replay_pace& pace = game_cpu.replay;
    for (;;) {
        while (key_byte_waiting(shared().keys)) {
            const replay_control control = replay_control_of(wait_key_byte(shared().keys));
            if (control == replay_control::end)
                throw program_stop{0};
            apply_replay_control(pace, control, real_ns(), emulated_ns(game_cpu.processor),
                                 replayed_games_begun());
        }
        game_cpu.pushes_seen = key_pushes(shared().keys);
        if (!pace.paused)
            return;
        wait_for_push(shared().keys, game_cpu.pushes_seen, steady::now() + std::chrono::hours(1));
        leave_if_stopped();
    }
}

// The processor of a replay, paced at the chosen speed, or not at all on
// the way to the next game.
void pace_replay(paced_processor& processor) {
    follow_replay_keys();
    replay_pace& speed = game_cpu.replay;
    if (replay_skipping(speed, replayed_games_begun())) {
        speed.real_base_ns = real_ns();
        speed.emulated_base_ns = emulated_ns(processor);
        pace(processor, speed.emulated_base_ns);
        return;
    }
    while (pace(processor, replay_paced_now_ns(speed, real_ns())) > 0) {
        const auto deadline = shared().start + std::chrono::nanoseconds(replay_real_moment_ns(
                                                   speed, emulated_ns(processor)));
        if (wait_for_push(shared().keys, game_cpu.pushes_seen, deadline)) {
            leave_if_stopped();
            follow_replay_keys();
        }
    }
}

}  // namespace

void backend_run_steps(int32_t count) {
    paced_processor& processor = game_cpu.processor;
    if (!add_steps(processor, count))
        return;
    if (replaying()) {
        leave_if_stopped();
        wake_presenter_on_change();
        pace_replay(processor);
        return;
    }
    leave_if_stopped();
    wake_presenter_on_change();  // what was drawn is shown during the wait
    while (pace(processor, real_ns()) > 0) {
        const auto deadline = shared().start + std::chrono::nanoseconds(emulated_ns(processor));
        if (wait_for_push(shared().keys, game_cpu.pushes_seen, deadline)) {
            game_cpu.pushes_seen = key_pushes(shared().keys);
            leave_if_stopped();
            return;
        }
    }
}

bool backend_key_waiting() {
    leave_if_stopped();
    wake_presenter_on_change();
    game_cpu.pushes_seen = key_pushes(shared().keys);
    return key_byte_waiting(shared().keys);
}

namespace {

int read_key_byte(key_reader reader) {
    leave_if_stopped();
    wake_presenter_on_change();
    const bool waits = !key_byte_waiting(shared().keys);
    int byte = wait_key_byte(shared().keys, reader);
    if (byte < 0)
        throw program_stop{0};
    const int64_t halted_from = emulated_ns(game_cpu.processor);
    if (waits)
        resume_at(game_cpu.processor, real_ns());
    game_cpu.halted_us = (emulated_ns(game_cpu.processor) - halted_from) / 1000;
    game_cpu.pushes_seen = key_pushes(shared().keys);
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
    return game_cpu.halted_us;
}

void backend_replayed_poll() {
    leave_if_stopped();
    wake_presenter_on_change();
    follow_replay_keys();
}

void backend_replayed_clock() {
    leave_if_stopped();
    wake_presenter_on_change();
}

// The processor stays halted as long as it was: the pacing then waits for
// the real clock.
void backend_replayed_read(int, int64_t halted_us) {
    leave_if_stopped();
    wake_presenter_on_change();
    paced_processor& p = game_cpu.processor;
    resume_at(p, emulated_ns(p) + halted_us * 1000);
}

void backend_set_video_mode(int mode) {
    leave_if_stopped();
    shared().video_mode.store(mode, std::memory_order_relaxed);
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
    return clock_seconds(game_cpu.processor);
}

// A load of the colour registers costs the processor 2.4 ms, as the 768
// port writes did on the PC: the loads of a fade come at absolute moments,
// 2.4 ms apart in emulated time, however late a wake-up is.
void backend_registers_loaded() {
    leave_if_stopped();
    log_registers_loaded(shared().log, microseconds_since_start());
    backend_run_steps(register_load_steps);
}
