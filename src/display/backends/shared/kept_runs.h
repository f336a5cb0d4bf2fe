// The runs the window keeps without asking: each run's recording
// (display/recording/replay.h) in the folder "replays" of the game's own
// folder, beside the top ten, named by the date and time it began (or a
// second after the newest, so that the names only grow). Kept: the last 20
// runs in which a game was played, and every run one of whose games'
// scores is in the top ten (so a run stays as long as its entry is there; a
// tie of scores keeps a run longer, never shorter). A run with no game
// (opened and closed at the intro) stays only until the next start. A file
// that is no run of this format is never removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kept_last_runs = 20;

// The folder of the kept runs.
std::string kept_runs_folder();

// Makes the folder when it is missing, removes the runs no longer kept
// (the new one not yet counted; a file that is not a run of this format
// is never removed, and named) and starts recording this run into a new
// file (display/recording/replay.h), named after `now` (seconds since
// 1970, local time) or, when that is not after the newest name there, a
// second after it, so that the names sort in the order the runs began. A
// name another copy takes first gives the next; no file there is ever
// replaced. False with the reason when there can be no recording.
bool record_new_run(int64_t now, std::string& error);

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
// A moment (seconds since 1970) in local time, by a format of plain
// characters and %Y %m %d %H %M %S (as strftime's, zero-padded); %% is %.
std::string local_time_text(int64_t seconds, const char* format);
// The list as the player reads it, a line a run.
std::string kept_runs_text(const std::vector<kept_run>& runs);
