// The headless back end: no window and no sound device, a scripted keyboard
// and a counted clock. Everything it does is deterministic.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/backends/headless/key_script.h"
#include "display/formats/replay_format.h"

struct headless_options {
    std::string dir = ".";  // the game's folder
    std::string art_dir;    // where art missing from dir is read; empty: none
    key_script script;
    int ticks = 100;               // current_time advances every `ticks` calls
    int32_t start_time = 1000000;  // the clock at its first call
    std::string shots_dir;         // empty: no screenshots
    std::string log_path;          // empty: no log file
    // Calls of key_waiting before status 4; in a replay, the recording's
    // calls of every kind (a recording may hold any number of clock reads).
    int64_t max_polls = 20000000;
    bool keep_log = true;     // the event log in memory too (headless_log)
    std::string record_path;  // empty: no recording
    bool replay = false;      // the keys and the clock come from `recording`
    replay_recording recording;
    std::string recording_name;       // the file it came from, for the messages
    bool replay_writes_files = true;  // false: the top-ten saves write nothing
    // An animated GIF of the run from gif_from_ns to gif_to_ns of its own
    // time (display/formats/gif/screen_clip.h); empty: none.
    std::string gif_path;
    int64_t gif_from_ns = 0;
    int64_t gif_to_ns = INT64_MAX;
    // For tests: called with the run's own time (headless_own_ns) whenever
    // it moves on, as the clip looks at the screen.
    std::function<void(int64_t)> on_moment;
};

// What happened so far, for tests.
struct headless_counts {
    int64_t polls = 0;
    int64_t clock_reads = 0;
    int64_t register_loads = 0;
    int64_t bells = 0;
    int64_t steps = 0;           // charged to the emulated processor
    int64_t halted_us = 0;       // replayed reads: the processor halted as recorded
    int replay_games = 0;        // the games a replay has reached (backend_replayed_clock)
    int64_t replayed_calls = 0;  // a replay's calls of the seam, every kind
};

// The run's own time so far, as a window's emulated PC counts it: the
// steps run, each full register load's steps, and the halts of the reads.
int64_t headless_own_ns();

// Resets the machine and installs the options, without running the game:
// tests then call services or game routines directly.
void start_headless(headless_options options);
// start_headless, then the whole game; returns the exit status (0: ended by
// itself, 3: script used up in a blocking read, 4: poll limit, 1: a shot,
// the log or the recording could not be written, with one line on standard
// error; 2: the recording could not be made, or a replay parted from the
// game). Writes final.png into the shots folder. A replay ends with the
// recorded run's status, or 3 when the recording is cut short.
int run_headless(headless_options options);
// run_headless's end, after the game: the final shot, the log's last line
// and its close; the exit status for the game's own status.
int finish_headless(int status);

// ---- for tests only: zantik-headless calls none of these ------------------

const headless_counts& headless_counters();
// The event log so far, one entry per line ("mode 19", "key 32", "bell");
// empty unless the options keep it.
const std::vector<std::string>& headless_log();
// Called after every full register load (tests watch fades through it).
void set_register_load_observer(std::function<void()> observer);
// Called at the start of every key_waiting, before the script is looked
// at: keys it adds are found by that same poll. start_headless removes it.
void set_poll_observer(std::function<void()> observer);
// Called with every byte read_key returns. start_headless removes it.
void set_key_observer(std::function<void(int)> observer);
// Adds key bytes at the end of the script.
void add_script_keys(const std::string& script_text);
// From now on every read tells the recorder that it halted the processor
// for halted_us, as a read that waited for its key does in the window.
// start_headless sets 0 (nothing here waits).
void set_read_halt(int64_t halted_us);
