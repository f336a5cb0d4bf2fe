#include "display/backends/shared/paced_game_thread.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "display/backend.h"

namespace {

using steady = std::chrono::steady_clock;

int64_t real_ns(const paced_game& game) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - game.start).count();
}

// A key came (read, or ending a wait): its answer runs at once.
void start_answer(paced_game& game) {
    game.answering_key = true;
    run_on_for_key(game.processor);
}

}  // namespace

int64_t calendar_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void start_pacing(paced_game& game, key_queue& keys, steady::time_point start,
                  int64_t wall_now_ns) {
    game.keys = &keys;
    game.start = start;
    const int64_t now = real_ns(game);
    // wall_now_ns belongs to this moment, not to real time 0: if start was 5 ms ago, the calendar
    // at 0 is 5 ms earlier.
    game.processor = start_processor(wall_now_ns - now, game.lead_ns);
    resume_at(game.processor, now);
    game.pushes_seen = key_pushes(keys);
}

bool charge_paced_steps(paced_game& game, int32_t count) {
    return add_steps(game.processor, count);
}

namespace {

// A replay's processor, paced at its speed, or not at all on the way to
// the next game. Its keys are carried out as they come.
bool wait_for_replay_clock(paced_game& game) {
    // Controls come first, so that a pause or a new speed holds before the times below are worked
    // out.
    follow_replay_keys(game);
    replay_pace& speed = game.replay;
    paced_processor& p = game.processor;
    if (replay_skipping(speed, game.games_begun)) {
        // The bases move along on each call while skipping, so normal pace later resumes from here
        // and does not make up for the skipped stretch.
        speed.real_base_ns = real_ns(game);
        speed.emulated_base_ns = emulated_ns(p);
        pace(p, speed.emulated_base_ns);
        return false;
    }
    // Worked out afresh each round, since a control carried out below may have changed the speed
    // and the bases.
    while (pace(p, replay_paced_now_ns(speed, real_ns(game))) > 0) {
        const auto deadline =
            game.start + std::chrono::nanoseconds(replay_real_moment_ns(speed, emulated_ns(p)));
        if (wait_for_push(*game.keys, game.pushes_seen, deadline)) {
            if (key_queue_stopped(*game.keys))
                return true;
            follow_replay_keys(game);
        }
    }
    return false;
}

[[noreturn]] void leave_replay(paced_game& game) {
    game.replay_left.store(true, std::memory_order_relaxed);
    throw program_stop{0};
}

}  // namespace

void follow_replay_keys(paced_game& game) {
    game.replaying = true;
    replay_pace& speed = game.replay;
    for (;;) {
        while (key_byte_waiting(*game.keys)) {
            const int key = wait_key_byte(*game.keys);
            const replay_control control = replay_control_of(key);
            if (key < 0 || control == replay_control::end)
                leave_replay(game);
            apply_replay_control(speed, control, real_ns(game), emulated_ns(game.processor),
                                 game.games_begun);
            game.replay_speed_shown.store(speed.speed, std::memory_order_relaxed);
            game.replay_paused_shown.store(speed.paused, std::memory_order_relaxed);
        }
        game.pushes_seen = key_pushes(*game.keys);
        if (key_queue_stopped(*game.keys))
            leave_replay(game);
        if (!speed.paused)
            return;
        wait_for_push(*game.keys, game.pushes_seen, steady::now() + std::chrono::hours(1));
    }
}

// A read that waited answers at the moment its key came in the recorded
// run: what the key brings on (the pause's end, the next page) is drawn
// after the wait, not during it.
void replay_paced_read(paced_game& game, int64_t halted_us) {
    game.replaying = true;
    // A recorded halt takes the emulated clock at most to a quarter of its
    // range (some 73 years), so that no recording overflows it or the
    // moments reckoned from it.
    constexpr int64_t most_ns = INT64_MAX / 4;
    const int64_t now_ns = emulated_ns(game.processor);
    const int64_t room_us = now_ns < most_ns ? (most_ns - now_ns) / 1000 : 0;
    resume_at(game.processor, now_ns + std::min(std::max<int64_t>(halted_us, 0), room_us) * 1000);
    if (halted_us > 0 && wait_for_replay_clock(game))
        leave_replay(game);
}

// A key pushed after the last look ends the wait: the poll that follows
// finds it at once, not a millisecond later.
bool wait_for_real_clock(paced_game& game) {
    if (game.replaying)
        return wait_for_replay_clock(game);
    while (pace(game.processor, real_ns(game)) > 0) {
        const auto deadline = game.start + std::chrono::nanoseconds(emulated_ns(game.processor));
        if (wait_for_push(*game.keys, game.pushes_seen, deadline)) {
            game.pushes_seen = key_pushes(*game.keys);
            start_answer(game);
            return true;
        }
    }
    end_answer(game);  // the answer had its lead: the clock has caught up
    return false;
}

void wait_for_change_moment(paced_game& game) {
    if (game.answering_key)
        return;
    int64_t now = real_ns(game);
    if (game.replaying) {
        if (replay_skipping(game.replay, game.games_begun))
            return;
        now = replay_paced_now_ns(game.replay, now);
    }
    // A change exactly max_lead_ns ahead does not wait; one nanosecond more does.
    if (emulated_ns(game.processor) - now > max_lead_ns)
        wait_for_real_clock(game);
}

void end_answer(paced_game& game) {
    if (!game.answering_key)
        return;
    game.answering_key = false;
    ++game.answers_ended;
}

bool tell_presenter(paced_game& game, bool changed) {
    if (game.answers_told != game.answers_ended) {
        game.answers_told = game.answers_ended;
        return true;
    }
    if (!changed || game.answering_key)
        return false;
    wait_for_change_moment(game);
    return !game.answering_key;
}

void halt_while_suspended(paced_game& game, const std::atomic<bool>& suspended) {
    if (!suspended.load(std::memory_order_acquire))
        return;
    end_answer(game);
    while (suspended.load(std::memory_order_acquire) && !key_queue_stopped(*game.keys))
        wait_while_set(*game.keys, suspended, key_pushes(*game.keys),
                       steady::now() + std::chrono::milliseconds(20));
    resume_at(game.processor, real_ns(game));
}

bool paced_key_waiting(paced_game& game) {
    game.pushes_seen = key_pushes(*game.keys);
    const bool waiting = key_byte_waiting(*game.keys);
    if (!waiting)
        end_answer(game);
    return waiting;
}

int read_paced_key(paced_game& game, key_reader reader) {
    end_answer(game);
    const bool waits = !key_byte_waiting(*game.keys);
    const int byte = wait_key_byte(*game.keys, reader);
    if (byte < 0)
        throw program_stop{0};
    const int64_t halted_from = emulated_ns(game.processor);
    if (waits)
        resume_at(game.processor, real_ns(game));
    game.halted_us = (emulated_ns(game.processor) - halted_from) / 1000;
    game.pushes_seen = key_pushes(*game.keys);
    start_answer(game);
    return byte;
}

int32_t paced_clock_seconds(paced_game& game) {
    // Only the first reading sets the clock; later ones let it run on. A fixed time of 0 counts as
    // set, a negative one does not.
    if (game.fixed_clock_s >= 0 && !game.clock_read)
        set_clock(game.processor, game.fixed_clock_s * 1'000'000'000);
    game.clock_read = true;
    return clock_seconds(game.processor);
}
