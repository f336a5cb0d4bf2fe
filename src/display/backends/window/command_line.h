// The window program's command line: play (recording the run, or
// replaying one), or list the kept runs (--replays), or tell how (--help),
// or tell the version (--version), or show the settings (--settings) or
// write their file (--settings write).
#pragma once

#include <cstdint>
#include <string>

enum class start_action {
    play,
    list_replays,
    show_settings,
    write_settings,
    help,
    version,
    bad_usage
};

struct start_request {
    start_action action = start_action::play;
    // For help and version the text for standard output; for bad usage the
    // one line for standard error. Each ends with a line feed.
    std::string text;
    std::string record_path;  // --record FILE: record there, not in the kept runs
    std::string replay_path;  // --replay FILE: show that recording
    // --start-time T: the clock's first reading, seconds since 1970, so that
    // a game's stones are known (a demo, a test); -1 for the calendar's.
    int64_t start_time = -1;
};

start_request read_command_line(int argc, const char* const* argv);

// The exit status for a request that does not play: 0, or 2 for bad usage.
int status_of(const start_request& request);
