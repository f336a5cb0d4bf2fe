#include "display/backends/shared/kept_runs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "display/file_system/file_system.h"
#include "display/files/file_names.h"
#include "display/files/game_folder.h"
#include "display/formats/replay_format.h"

namespace {

constexpr const char* run_prefix = "run-";
constexpr const char* run_suffix = ".zrp";
// A kept run larger than this is no recording of the game's.
constexpr size_t max_run_bytes = 64 * 1024 * 1024;

bool is_run_name(const std::string& name) {
    const size_t prefix = std::strlen(run_prefix);
    const size_t suffix = std::strlen(run_suffix);
    return name.size() > prefix + suffix && name.compare(0, prefix, run_prefix) == 0 &&
           name.compare(name.size() - suffix, suffix, run_suffix) == 0;
}

bool read_bytes_of(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
    std::FILE* file = open_regular_file(path);
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= limit) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool ok = !std::ferror(file) && bytes.size() <= limit;
    std::fclose(file);
    return ok;
}

// The run's games' scores; false when it is no readable recording.
bool read_run(const std::string& path, kept_run& run, std::vector<int>& scores) {
    std::vector<uint8_t> bytes;
    replay_recording recording;
    std::string problem;
    if (!read_bytes_of(path, bytes, max_run_bytes)) {
        return false;
    }
    const replay_reading reading = decode_recording(bytes.data(), bytes.size(), recording, problem);
    if (reading != replay_reading::complete && reading != replay_reading::cut_short) {
        return false;
    }
    run.path = path;
    run.started = recording.header.started;
    run.whole = reading == replay_reading::complete;
    for (const replay_event& event : recording.events) {
        // The clock is first read as a game begins, after the intro.
        run.played =
            run.played || event.call == replay_call::clock || event.call == replay_call::game_score;
        if (event.call == replay_call::game_score) {
            scores.push_back(static_cast<int>(event.value));
            run.best = run.games == 0 ? scores.back() : std::max(run.best, scores.back());
            ++run.games;
        }
    }
    return true;
}

// The scores of the top ten as its file holds them (10 16-bit words).
std::vector<int> table_scores() {
    std::vector<uint8_t> bytes;
    std::vector<int> scores;
    if (read_bytes_of(current_game_folders().own + "/" + scores_file, bytes, 20)) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            scores.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        }
    }
    return scores;
}

// The names of the kept runs, newest first (the names sort by time).
std::vector<std::string> run_names() {
    std::vector<std::string> names;
    for (const std::string& name : folder_entries(kept_runs_folder())) {
        if (is_run_name(name)) {
            names.push_back(name);
        }
    }
    std::sort(names.rbegin(), names.rend());
    return names;
}

// Whether a run stays, newest first: the last 20 that hold a game (the new
// run not yet among them) and those in the top ten. A whole run with no
// game goes at the next start. One cut short with no game may be another
// copy's, still being played, and an unreadable file is no run to judge:
// both stay while among the 20 newest files.
bool keeps_run(bool readable, const kept_run& run, bool in_table, int& played, size_t position) {
    if (readable && run.played) {
        return ++played <= kept_last_runs || in_table;
    }
    if (readable && run.whole) {
        return false;
    }
    return position < static_cast<size_t>(kept_last_runs);
}

}  // namespace

std::string local_time_text(int64_t seconds, const char* format) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &time);
#else
    localtime_r(&time, &parts);
#endif
    char text[64];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

// Named in full when it is the current folder's, as messages show it.
std::string kept_runs_folder() {
    std::string own = current_game_folders().own;
    if (own == ".") {
        const std::string here = current_folder();
        own = here.empty() ? own : here;
    }
    return own + "/replays";
}

std::string path_for_new_run(int64_t now, std::string& error) {
    const std::string folder = kept_runs_folder();
    const path_kind kind = kind_of_path(folder);
    if (kind == path_kind::regular) {
        error = "cannot use the folder " + path_as_shown(folder) + ": a file is in its place";
        return {};
    }
    if (kind == path_kind::missing && !make_private_folder(folder) && errno != EEXIST) {
        error = "cannot make the folder " + path_as_shown(folder) + ": " + std::strerror(errno);
        return {};
    }
    const std::vector<int> table = table_scores();
    const std::vector<std::string> names = run_names();
    int played = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = folder + "/" + names[i];
        kept_run run;
        std::vector<int> scores;
        const bool readable = read_run(path, run, scores);
        bool in_table = false;
        for (int score : scores) {
            in_table = in_table ||
                       (score > 0 && std::find(table.begin(), table.end(), score) != table.end());
        }
        if (!keeps_run(readable, run, in_table, played, i) &&
            kind_of_entry(path) == path_kind::regular) {
            remove_file(path);
        }
    }
    const std::string stem = folder + "/" + run_prefix + local_time_text(now, "%Y%m%d-%H%M%S");
    for (int n = 1; n < 100; ++n) {
        const std::string path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + run_suffix;
        if (kind_of_entry(path) == path_kind::missing) {
            if (errno == ENOENT) {
                return path;
            }
            error = "cannot use the folder " + path_as_shown(folder) + ": " + std::strerror(errno);
            return {};
        }
    }
    error = "no free name for a new run in " + path_as_shown(folder);
    return {};
}

std::vector<kept_run> list_kept_runs() {
    std::vector<kept_run> runs;
    for (const std::string& name : run_names()) {
        kept_run run;
        std::vector<int> scores;
        if (read_run(kept_runs_folder() + "/" + name, run, scores)) {
            runs.push_back(run);
        }
    }
    return runs;
}

std::string kept_runs_text(const std::vector<kept_run>& runs) {
    if (runs.empty()) {
        return "No runs kept in " + path_as_shown(kept_runs_folder()) + "\n";
    }
    std::string text;
    for (const kept_run& run : runs) {
        char line[128];
        std::snprintf(line, sizeof line, "%s  %2d %-5s  best %6d  ",
                      local_time_text(run.started, "%Y-%m-%d %H:%M:%S").c_str(), run.games,
                      run.games == 1 ? "game" : "games", run.best);
        text += line + path_as_shown(run.path) + (run.whole ? "" : "  (cut short)") + "\n";
    }
    return text;
}
