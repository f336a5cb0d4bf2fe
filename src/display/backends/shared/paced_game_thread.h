// The game's thread of a back end that shows the game in real time (the
// window, the browser). The game runs on the emulated processor of fixed
// speed (display/platform/paced_processor.h), paced to the real clock, and
// reads its keys from a key_queue that another thread of the back end
// fills:
//   - the processor runs at most paced_lead_ns ahead of the real clock and
//     then waits, for the real clock or for a key: a key pushed during the
//     wait ends it, and the poll that follows finds the key;
//   - what answers a key (from the key's read, or the wait it ended, to the
//     next poll without a key, the next read, or the processor's next look
//     at the clock, when the back end calls end_answer) runs at once: the
//     key gives the processor one more lead of steps before it looks at
//     the clock again;
//   - a read that waits for a key halts the processor: emulated time goes
//     on from the moment the key came, not from before the wait.
// The back end keeps one paced_game; only its game thread touches it. The
// key queue is the one thing shared with the other threads: they push keys
// into it, and stop it to end the game (the reads then throw
// program_stop{0}, the waits end).
//
// Who calls what, and when (all on the game thread):
//   run_paced_game        the game thread's body (in the back end's file of
//                         main, never beside the back end's functions that
//                         the game calls): starts the pacing, runs the
//                         game, gives the program's exit status
//   start_pacing          run_paced_game, before the game's first call;
//                         tests, to drive a paced_game without the game
//   charge_paced_steps    backend_run_steps, with the steps the game spent
//                         (display/platform/processor_costs.h); when true,
//                         the back end may show what was drawn, then calls
//   wait_for_real_clock   until the real clock reaches emulated time
//   paced_key_waiting     backend_key_waiting
//   read_paced_key        backend_read_key (key_reader::key) and
//                         backend_read_line_key (key_reader::line)
//   paced_clock_seconds   backend_current_time
//   follow_replay_keys    backend_replayed_poll and backend_replayed_clock,
//                         while a replay is shown (display/recording/replay.h);
//                         the latter sets games_begun first
//   replay_paced_read     backend_replayed_read
//   tell_presenter        after each of these, with whether the screen or
//                         the colour registers changed since the presenter
//                         was last told: whether to tell it now (a change
//                         outside an answer first waits for its moment)
// While a replay is shown, wait_for_real_clock paces it at the speed its
// keys chose (display/backends/shared/replay_pace.h).
//
// A long lead means few waits, each of which costs the host a wake-up
// (the page: about 35 us of processor time each; a millisecond's lead
// alone took 3.5 % of a core). It does not delay a key: a key ends the
// wait, and its answer runs at once. What the game draws is shown at its
// own moment all the same (tell_presenter waits for it), except what
// answers a key, which is shown whole as soon as the answer is done; a key
// coming while the processor is ahead is seen by the game up to the lead
// later in emulated time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "display/backends/shared/key_queue.h"
#include "display/backends/shared/replay_pace.h"
#include "display/platform/paced_processor.h"

// How far the window's and the browser's processor runs ahead of the real
// clock: tens of wake-ups a second in play, not a thousand.
constexpr int64_t paced_lead_ns = 16'000'000;

// The back end keeps it in the state its threads share, made before the
// game thread starts.
struct paced_game {
    key_queue* keys = nullptr;
    std::chrono::steady_clock::time_point start{};  // real time 0 of the processor
    int64_t lead_ns = paced_lead_ns;  // the back end may choose another before start_pacing
    // A clock fixed by the player (--start-time): what its first reading
    // gives, in seconds since 1970; -1 for the calendar's time.
    int64_t fixed_clock_s = -1;
    bool clock_read = false;
    paced_processor processor;
    uint32_t pushes_seen = 0;  // keys pushed before these end no wait
    int64_t halted_us = 0;     // how long the last read halted the processor
    // From a key (a read, or a wait it ended) to the next poll without a
    // key, the next wait the real clock ended or the next read that waits:
    // what is drawn answers it.
    bool answering_key = false;
    uint32_t answers_ended = 0;  // answers to keys done so far
    uint32_t answers_told = 0;   // of these, the presenter was told of so many
    // While a replay is shown (from its first answer on): its pace, and
    // the games it has reached.
    bool replaying = false;
    replay_pace replay;
    int games_begun = 0;
    // What a replay shows, for the back end's other threads (the window's
    // title, the page's bar): its speed and pause, and whether the player
    // left it (X, or the queue stopped) rather than seeing it to its end.
    std::atomic<int> replay_speed_shown{1};
    std::atomic<bool> replay_paused_shown{false};
    std::atomic<bool> replay_left{false};
};

// run_paced_game.cpp: starts the pacing with real time 0 at `start` and
// the emulated PC's calendar at wall_now_ns (nanoseconds since 1970) now,
// then runs zantik_main on the calling thread. Returns the program's exit
// status: 0 when the game returned, a program_stop's status, or 1 after an
// error, which it names in one line on standard error.
int run_paced_game(paced_game& game, key_queue& keys, std::chrono::steady_clock::time_point start,
                   int64_t wall_now_ns);

// The system's calendar now, in nanoseconds since 1970.
int64_t calendar_now_ns();

// The pacing of run_paced_game, without the game. Emulated time starts at
// the real clock's now; keys already pushed end no wait.
void start_pacing(paced_game& game, key_queue& keys, std::chrono::steady_clock::time_point start,
                  int64_t wall_now_ns);

// Charges count steps to the processor; true when it has run the time it
// may run without looking at the real clock: call wait_for_real_clock.
bool charge_paced_steps(paced_game& game, int32_t count);

// Waits while emulated time is ahead of the real clock. False when the
// real clock has caught up; true when a key pushed since the last look at
// the keys ended the wait early, or the queue was stopped.
bool wait_for_real_clock(paced_game& game);

// The emulated PC suspended (a hidden page, a minimised window): waits
// while suspended is true and the key queue is not stopped, then the
// processor and its clock go on from where they stopped, as after a
// machine's suspend. The game notices nothing. A key, or suspended
// cleared by clear_and_wake, ends the wait at once; otherwise it looks
// again every 20 ms.
void halt_while_suspended(paced_game& game, const std::atomic<bool>& suspended);

// True when a key byte can be read now; never waits. A key held now ends
// no later wait: the poll has seen it.
bool paced_key_waiting(paced_game& game);

// The next key byte for the reader; waits for it, the processor halted
// meanwhile. Throws program_stop{0} once the queue is stopped. A read ends
// the answer to the key before (call end_answer and tell the presenter
// first, so that what was drawn is shown while the read waits) and begins
// the answer to its own.
int read_paced_key(paced_game& game, key_reader reader);
// The answer to the last key is done (a read begins, the PC is suspended,
// the processor has run its lead and looks at the clock, the colour
// registers are loaded: a fade keeps the moments of its steps).
void end_answer(paced_game& game);

// The emulated PC's clock, which ticks in emulated time. A fixed clock
// reads fixed_clock_s at its first reading (the first game's seed),
// however long the intro took to draw and to wait for its keys, as the
// headless runner's clock does.
int32_t paced_clock_seconds(paced_game& game);

// While a replay is shown the keys are its controls (p, +, -, n, X): those
// pushed so far are carried out; a pause waits here until p again. X, and
// the queue's stop, throw program_stop{0}.
void follow_replay_keys(paced_game& game);
// The screen changed: unless the change answers a key, waits until the
// real clock is within max_lead_ns of the change's moment in emulated time,
// so that it is shown then and not as early as the lead would allow.
void wait_for_change_moment(paced_game& game);

// Whether the back end is to tell its presenter now, with `changed` true
// when the screen or the colour registers changed since it last told it.
// An answer to a key is told once, whole, when it is done (even when it
// changed nothing since the last telling: the presenter then shows it
// without waiting for its next slot); a change within an answer is not
// told before; a change outside one waits for its moment first (and is
// told with the answer of a key that ends that wait).
bool tell_presenter(paced_game& game, bool changed);

// A replayed read: the processor stays halted as long as it was in the
// recorded run, and a read that waited returns once the replay's pace
// has waited that long (at once on the way to the next game). Throws program_stop{0}
// once the queue is stopped.
void replay_paced_read(paced_game& game, int64_t halted_us);
