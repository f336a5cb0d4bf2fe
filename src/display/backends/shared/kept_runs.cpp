#include "display/backends/shared/kept_runs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <tuple>

#include "display/file_system/file_system.h"
#include "display/files/file_names.h"
#include "display/files/file_pair.h"
#include "display/files/game_folder.h"
#include "display/formats/replay_format.h"
#include "display/recording/replay.h"

namespace {

constexpr const char* run_prefix = "run-";
constexpr const char* run_suffix = ".zrp";

bool is_run_name(const std::string& name) {
    const size_t prefix = std::strlen(run_prefix);
    const size_t suffix = std::strlen(run_suffix);
    return name.size() > prefix + suffix && name.compare(0, prefix, run_prefix) == 0 &&
           name.compare(name.size() - suffix, suffix, run_suffix) == 0;
}

// The run read through, a chunk at a time, for its games' scores alone;
// in_table tells whether one of them is in the top ten's `table`. False
// when it is no recording of this format (the problem says why).
bool read_run(const std::string& path, const std::vector<int>& table, kept_run& run, bool& in_table,
              std::string& problem) {
    replay_recording recording;
    in_table = false;
    // Another user's link in a folder everyone may write is not followed
    // (as for the top ten's files).
    const std::string file = final_path(path);
    if (file.empty()) {
        problem = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    const replay_reading reading = open_recording(
        file, recording, problem,
        [&run, &in_table, &table](const replay_event& event) {
            // The clock is first read as a game begins, after the intro.
            run.played = run.played || event.call == replay_call::clock ||
                         event.call == replay_call::game_score;
            if (event.call != replay_call::game_score) {
                return;
            }
            const int score = static_cast<int>(event.value);
            run.best = run.games == 0 ? score : std::max(run.best, score);
            ++run.games;
            in_table = in_table ||
                       (score > 0 && std::find(table.begin(), table.end(), score) != table.end());
        },
        path);
    if (reading != replay_reading::complete && reading != replay_reading::cut_short) {
        return false;
    }
    run.path = path;
    run.started = recording.header.started;
    run.whole = reading == replay_reading::complete;
    return true;
}

// The scores of the top ten as its file holds them (10 16-bit words).
std::vector<int> table_scores() {
    std::vector<uint8_t> bytes;
    std::vector<int> scores;
    const std::string file = final_path(current_game_folders().own + "/" + scores_file);
    if (!file.empty() && read_bounded(file, 20, bytes)) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            scores.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        }
    }
    return scores;
}

// A run's name, run-YYYYMMDD-HHMMSS.zrp, as its fields.
struct time_fields {
    int64_t year = 0;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;

    bool operator<(const time_fields& o) const {
        return std::tie(year, month, day, hour, minute, second) <
               std::tie(o.year, o.month, o.day, o.hour, o.minute, o.second);
    }
};

int days_in_month(int64_t year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

time_fields second_after(time_fields t) {
    if (++t.second < 60) {
        return t;
    }
    t.second = 0;
    if (++t.minute < 60) {
        return t;
    }
    t.minute = 0;
    if (++t.hour < 24) {
        return t;
    }
    t.hour = 0;
    if (++t.day <= days_in_month(t.year, t.month)) {
        return t;
    }
    t.day = 1;
    if (++t.month <= 12) {
        return t;
    }
    t.month = 1;
    ++t.year;
    return t;
}

// The fields of a run's name; false for any other name (the older
// run-…-N.zrp of a clash included: its time is read, N left).
bool fields_of_run_name(const std::string& name, time_fields& t) {
    auto digits = [&name](size_t at, size_t n, int64_t& value) {
        value = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (i >= name.size() || name[i] < '0' || name[i] > '9') {
                return false;
            }
            value = value * 10 + (name[i] - '0');
        }
        return true;
    };
    int64_t date = 0;
    int64_t time = 0;
    if (name.compare(0, 4, run_prefix) != 0 || !digits(4, 8, date) || name.size() < 19 ||
        name[12] != '-' || !digits(13, 6, time)) {
        return false;
    }
    t.year = date / 10000;
    t.month = static_cast<int>(date / 100 % 100);
    t.day = static_cast<int>(date % 100);
    t.hour = static_cast<int>(time / 10000);
    t.minute = static_cast<int>(time / 100 % 100);
    t.second = static_cast<int>(time % 100);
    return t.year < 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= days_in_month(t.year, t.month) && t.hour < 24 && t.minute < 60 && t.second < 60;
}

std::string run_name_of(const time_fields& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%04lld%02d%02d-%02d%02d%02d%s", run_prefix,
                  static_cast<long long>(t.year), t.month, t.day, t.hour, t.minute, t.second,
                  run_suffix);
    return text;
}

// Whether a run stays, newest first: the last 20 that hold a game (the new
// run not yet among them) and those in the top ten. A whole run with no
// game goes at the next start. One cut short with no game may be another
// copy's, still being played: it stays while among the 20 newest files.
bool keeps_run(const kept_run& run, bool in_table, int& played, size_t position) {
    if (run.played) {
        return ++played <= kept_last_runs || in_table;
    }
    if (run.whole) {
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
    // The few fields the runs are named and listed by, written here rather
    // than by strftime, whose browser edition is some 6 KB of script.
    const char* const letters = "YmdHMS";
    const int values[] = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    std::string text;
    for (const char* at = format; *at != 0; ++at) {
        const char* letter = at[0] == '%' && at[1] != 0 ? std::strchr(letters, *++at) : nullptr;
        if (letter == nullptr) {
            text += *at;  // a plain character, or the one after %
            continue;
        }
        const int field = static_cast<int>(letter - letters);
        const std::string figures = std::to_string(values[field]);
        text.append(static_cast<size_t>(
                        std::max(0, (field == 0 ? 4 : 2) - static_cast<int>(figures.size()))),
                    '0');
        text += figures;
    }
    return text;
}

namespace {

// The names of the kept runs, newest first: those named by a time in the
// order of their times (as their names sort), then any other run-….zrp.
std::vector<std::string> run_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : folder_entries(folder)) {
        if (is_run_name(name)) {
            names.push_back(name);
        }
    }
    auto key = [](const std::string& name) {
        time_fields t;
        return std::make_pair(fields_of_run_name(name, t), std::cref(name));
    };
    std::sort(names.begin(), names.end(),
              [&key](const std::string& a, const std::string& b) { return key(b) < key(a); });
    return names;
}

// The kept runs' folder, its link followed only where the top ten's would
// be (never another user's link in a folder everyone may write); empty
// with the reason when it may not be used.
std::string followed_runs_folder(std::string& error) {
    const std::string named = kept_runs_folder();
    const std::string folder = final_path(named);
    if (folder.empty()) {
        error = "cannot use the folder " + path_as_shown(named) + ": " + std::strerror(errno);
    }
    return folder;
}

time_fields fields_of_local_time(int64_t seconds) {
    time_fields t;
    fields_of_run_name(run_prefix + local_time_text(seconds, "%Y%m%d-%H%M%S") + run_suffix, t);
    return t;
}

}  // namespace

// Named in full when it is the current folder's, as messages show it.
std::string kept_runs_folder() {
    std::string own = current_game_folders().own;
    if (own == ".") {
        const std::string here = current_folder();
        own = here.empty() ? own : here;
    }
    return own + "/replays";
}

bool record_new_run(int64_t now, std::string& error) {
    const std::string folder = followed_runs_folder(error);
    if (folder.empty()) {
        return false;
    }
    const path_kind kind = kind_of_path(folder);
    if (kind == path_kind::regular) {
        error = "cannot use the folder " + path_as_shown(folder) + ": a file is in its place";
        return false;
    }
    if (kind == path_kind::missing && !make_private_folder(folder) && errno != EEXIST) {
        error = "cannot make the folder " + path_as_shown(folder) + ": " + std::strerror(errno);
        return false;
    }
    const std::vector<int> table = table_scores();
    const std::vector<std::string> names = run_names(folder);
    int played = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = folder + "/" + names[i];
        kept_run run;
        bool in_table = false;
        std::string problem;
        if (!read_run(path, table, run, in_table, problem)) {
            // Not a run of this format (a newer one, a damaged one, a file
            // of the player's): never removed, and named once it is past
            // the newest files, where a run would go.
            if (i >= static_cast<size_t>(kept_last_runs)) {
                std::fprintf(stderr, "zantik: %s; it is left in place\n",
                             escaped_text(problem).c_str());
            }
        } else if (!keeps_run(run, in_table, played, i) &&
                   kind_of_entry(path) == path_kind::regular) {
            remove_file(path);
        }
    }
    // Named after the start, but always after the newest name there: with
    // the clock set back, a new run still sorts as the newest. A name taken
    // by another copy in the meantime gives the next.
    time_fields name = fields_of_local_time(now);
    time_fields newest;
    if (!names.empty() && fields_of_run_name(names.front(), newest) && !(newest < name)) {
        name = second_after(newest);
    }
    for (int tries = 0; tries < 100; ++tries, name = second_after(name)) {
        const std::string path = folder + "/" + run_name_of(name);
        if (start_recording_in_new_file(path, error)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    error = "no free name for a new run in " + path_as_shown(folder);
    return false;
}

std::vector<kept_run> list_kept_runs() {
    std::vector<kept_run> runs;
    std::string error;
    const std::string folder = followed_runs_folder(error);
    if (folder.empty()) {
        return runs;
    }
    for (const std::string& name : run_names(folder)) {
        kept_run run;
        bool in_table = false;
        std::string problem;
        if (read_run(folder + "/" + name, {}, run, in_table, problem)) {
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
        text += line + escaped_text(path_as_shown(run.path)) + (run.whole ? "" : "  (cut short)") +
                "\n";
    }
    return text;
}
