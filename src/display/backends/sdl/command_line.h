// The window program's command line: play (recording the run, or
// replaying one), or list the kept runs (--replays), or tell how (--help),
// or tell the version (--version).
#pragma once

#include <string>

enum class start_action { play, list_replays, help, version, bad_usage };

struct start_request {
    start_action action = start_action::play;
    // For help and version the text for standard output; for bad usage the
    // one line for standard error. Each ends with a line feed.
    std::string text;
    std::string record_path;  // --record FILE: record there, not in the kept runs
    std::string replay_path;  // --replay FILE: show that recording
};

start_request read_command_line(int argc, const char* const* argv);

// The exit status for a request that does not play: 0, or 2 for bad usage.
int status_of(const start_request& request);
