// The runs the window keeps without asking: each run's recording
// (display/recording/replay.h) in the folder "replays" of the game's own
// folder, beside the top ten, named by the date and time it began. Kept:
// the last 20 runs in which a game was played, and every run one of whose
// games' scores is in the top ten (so a run stays as long as its entry is
// there; a tie of scores keeps a run longer, never shorter). A run with no
// game (opened and closed at the intro) stays only until the next start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kept_last_runs = 20;

// The folder of the kept runs.
std::string kept_runs_folder();

// Makes the folder when it is missing, removes the runs no longer kept
// (the new one not yet counted) and gives the path of a new
// file for this run, named after `now` (seconds since 1970, local time);
// empty with the reason when there can be none.
std::string path_for_new_run(int64_t now, std::string& error);

struct kept_run {
    std::string path;
    int64_t started = 0;  // seconds since 1970
    int games = 0;        // the games that ended
    int best = 0;         // the best of their scores
    bool whole = true;    // false: cut short
    bool played = false;  // a game began (the intro was left)
};

// The kept runs that can be read, newest first.
std::vector<kept_run> list_kept_runs();
// A moment (seconds since 1970) in local time, by strftime's format.
std::string local_time_text(int64_t seconds, const char* format);
// The list as the player reads it, a line a run.
std::string kept_runs_text(const std::vector<kept_run>& runs);
