// What a back end provides to the services. Exactly one back end
// (src/display/backends/) is linked into each program: the SDL2 window
// (sdl/) into zantik, the browser's (web/) into zantik.js, the headless one
// (headless/) into zantik-headless and the tests, the null one (null/) into
// the benchmarks. The window and the browser pace the game with
// backends/shared/paced_game_thread.h. All of these are called on the
// game's thread.
#pragma once

#include <cstdint>

// Thrown by a back end from inside a service to end the program at once
// (window closed, script used up, poll limit reached). The back end's main
// catches it; the status is the program's exit status.
struct program_stop {
    int status;
};

// Charges count steps to the emulated processor (display/platform/processor_costs.h). A
// back end in real time lets them take their emulated time; the headless
// one only counts them.
void backend_run_steps(int32_t count);
// True when a key byte can be read now. Never waits.
bool backend_key_waiting();
// The next key byte; waits (without spinning) until there is one. The
// processor is halted meanwhile: emulated time goes on from the moment the
// key came.
int backend_read_key();
// The same for the line input (read_line): a window gives a typed letter
// the case Caps Lock made, where backend_read_key gives it Shift's.
int backend_read_line_key();
void backend_set_video_mode(int mode);
void backend_sound_bell();
// A line for the player (report_problem), already on standard error: the
// window shows it in its title for a few seconds; the others have no
// place for it.
void backend_report(const char* line);
int32_t backend_current_time();
// How long the processor was halted in the last read that waited for a
// key, in microseconds (0 when a key was there): a recording keeps it.
int64_t backend_halted_us();
// Whether the read about to begin will wait for a key (no key is there);
// false where nobody waits (the headless runner) or it does not matter.
bool backend_read_waits();
// While a replay (display/recording/replay.h) answers key_waiting, the
// reads and current_time from a recording, the back end is told of each
// instead of being asked, and does what it does around an answer of its
// own (counting polls, showing the screen, logging the key, leaving when
// told to) without its keyboard or its clock. A replayed read first lets
// the processor stay halted as long as it was in the recorded run.
void backend_replayed_poll();
// games_begun: the games the replay has reached (a game begins at its
// first clock reading), for a back end that skips ahead.
void backend_replayed_clock(int games_begun);
void backend_replayed_read(int key, int64_t halted_us);
// After every full load of the colour registers: a window lets the load
// take as long as on the hardware, so that a fade is seen.
void backend_registers_loaded();
