// The browser's runs, recorded and replayed (display/recording/replay.h).
// Every run is recorded into the kept runs of the stored folder, with the
// window's rules for which are kept; the page stores them with the other
// files and offers them for download. A page given a recording plays it
// instead (the page put it outside the stored folder) and leaves the top
// ten's files alone.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "display/backends/shared/kept_runs.h"
#include "display/backends/web/web_state.h"
#include "display/recording/replay.h"

namespace {

// What was wrong with the recording given to play, for the page.
std::string replay_problem;
bool replay_given = false;
int64_t replay_started = 0;  // when the given recording's run began
std::string recording_path;  // the run being recorded now

// A text as a JSON string: the names the page shows are the game's own
// (run-....zrp), but a quote or a control character stays one.
std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 32) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

void start_web_recording() {
    std::string error;
    if (!record_new_run(static_cast<int64_t>(std::time(nullptr)), error))
        std::fprintf(stderr, "zantik: %s; the run goes on unrecorded\n", error.c_str());
    else
        recording_path = recorded_path();
}

bool start_web_replay(const std::string& path, const std::string& name) {
    std::string error;
    replay_recording recording;
    const replay_reading reading = open_recording(path, recording, error, {}, name);
    if (reading == replay_reading::complete || reading == replay_reading::cut_short) {
        replay_started = recording.header.started;
        start_replay(std::move(recording), name, false);
        replay_given = true;
        return true;
    }
    replay_problem = error;
    std::fprintf(stderr, "zantik: %s\n", escaped_text(replay_problem).c_str());
    return false;
}

extern "C" {

// The path of the newest kept run (best 0) or of the kept run with the
// best score (best 1, the newer of equals); empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* web_kept_run(int best) {
    static std::string path;
    path.clear();
    int best_score = 0;
    // Newest first: the first run found wins a tie.
    for (const kept_run& run : list_kept_runs()) {
        if (best == 0) {
            path = run.path;
            break;
        }
        if (run.games > 0 && (path.empty() || run.best > best_score)) {
            path = run.path;
            best_score = run.best;
        }
    }
    return path.c_str();
}

// The kept runs, newest first, as JSON for the page's list: path, start
// (seconds since 1970), games, best score, whether cut short, whether it
// is the run being recorded now.
EMSCRIPTEN_KEEPALIVE const char* web_kept_runs() {
    static std::string text;
    text = "[";
    for (const kept_run& run : list_kept_runs()) {
        text += (text.size() > 1 ? "," : "") + std::string("{\"path\":") + json_text(run.path) +
                ",\"started\":" + std::to_string(run.started) +
                ",\"games\":" + std::to_string(run.games) +
                ",\"best\":" + std::to_string(run.best) +
                ",\"whole\":" + (run.whole ? "true" : "false") +
                ",\"now\":" + (run.path == recording_path ? "true" : "false") + "}";
    }
    text += "]";
    return text.c_str();
}

// What the replay shows, for the page's bar: its speed (bits 0-7),
// paused (bit 8), left by the player (bit 9).
EMSCRIPTEN_KEEPALIVE int web_replay_view() {
    const paced_game& pace = web().pace;
    return pace.replay_speed_shown.load(std::memory_order_relaxed) |
           (pace.replay_paused_shown.load(std::memory_order_relaxed) ? 256 : 0) |
           (pace.replay_left.load(std::memory_order_relaxed) ? 512 : 0);
}

// When the given recording's run began, seconds since 1970.
EMSCRIPTEN_KEEPALIVE double web_replay_started() {
    return static_cast<double>(replay_started);
}

// 1 while the page plays a recording.
EMSCRIPTEN_KEEPALIVE int web_replaying() {
    return replay_given ? 1 : 0;
}

// What was wrong with the recording given, or the line its replay ended
// with (parted from the game, cut short); empty when none.
EMSCRIPTEN_KEEPALIVE const char* web_replay_problem() {
    return replay_problem.empty() ? replay_end_line().c_str() : replay_problem.c_str();
}

}  // extern "C"
