// The pace of a replay shown in real time (the window, the browser): the
// player's keys p (pause), + and - (the speed: 1x, 2x, 4x, 8x) and n (on
// to the start of the next game), and the arithmetic that runs the
// emulated processor that many times faster than the real clock. X, which
// ends the replay, the back end handles itself.
#pragma once

#include <cstdint>

struct replay_pace {
    int speed = 1;
    bool paused = false;
    int skip_to_game = 0;  // no waiting until this game has begun; 0: none
    // The real clock and emulated time when the speed last changed.
    int64_t real_base_ns = 0;
    int64_t emulated_base_ns = 0;
};

enum class replay_control { none, pause, faster, slower, next_game, end };

replay_control replay_control_of(int key);

// Carries out a control at this real moment and emulated time; the game
// numbers count from 1 (replayed_games_begun).
void apply_replay_control(replay_pace& pace, replay_control control, int64_t real_ns,
                          int64_t emulated_ns, int games_begun);

// Whether the processor runs without waiting: on the way to the next game.
bool replay_skipping(const replay_pace& pace, int games_begun);

// The real clock as the processor's pacing is to see it.
int64_t replay_paced_now_ns(const replay_pace& pace, int64_t real_ns);
// The real moment at which the processor's pacing reaches emulated_ns.
int64_t replay_real_moment_ns(const replay_pace& pace, int64_t emulated_ns);
