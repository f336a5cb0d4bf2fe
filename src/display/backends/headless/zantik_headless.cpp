// zantik-headless: the real game against the headless back end, driven by
// a key script, with a counted clock, screenshots and an event log.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "display/backends/headless/headless.h"
#include "display/file_system/file_system.h"
#include "display/files/file_names.h"
#include "display/formats/replay_format.h"
#include "display/formats/whole_file.h"

namespace {

int bad_arguments(const std::string& why) {
    std::fprintf(stderr, "zantik-headless: %s\n", why.c_str());
    return 2;
}

bool parse_integer(const char* text, long long low, long long& value) {
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low) {
        return false;
    }
    value = parsed;
    return true;
}

// The largest key script taken: memory grows with the script (a byte or
// two a script byte), so it is bounded.
constexpr size_t max_script_bytes = 4 * 1024 * 1024;

// Reads at most max_script_bytes + 1 bytes; false with the reason. A file
// must be a regular one, opened without waiting; "-" is standard input.
bool read_script(const std::string& path, std::string& text, std::string& error) {
    std::FILE* stream = standard_input_as_bytes();
    if (path != "-") {
        const path_kind kind = kind_of_path(path);
        if (kind == path_kind::missing) {
            error = "cannot read the key script " + path + ": " + std::strerror(errno);
            return false;
        }
        if (kind == path_kind::other) {
            error = "cannot read the key script " + path + ": not a regular file";
            return false;
        }
        stream = open_regular_file(path);
        if (stream == nullptr) {
            error = "cannot read the key script " + path + ": " +
                    (errno == EINVAL ? "not a regular file" : std::strerror(errno));
            return false;
        }
    }
    text.clear();
    char chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, stream);
        if (got == 0 && std::ferror(stream)) {
            error = "cannot read the key script " + path + ": " + std::strerror(errno);
            break;
        }
        if (got == 0) {
            break;
        }
        if (text.size() + got > max_script_bytes) {
            error = "the key script " + path + " is larger than " +
                    std::to_string(max_script_bytes) + " bytes";
            break;
        }
        text.append(chunk, got);
    }
    if (stream != stdin) {
        std::fclose(stream);
    }
    return error.empty();
}

// The top-ten files as the recorded run found them when it first read
// them (names_file, then scores_file).
struct starting_table {
    bool read[2] = {false, false};
    file_outcome outcome[2] = {file_outcome::missing, file_outcome::missing};
    std::vector<uint8_t> bytes[2];
};

// The recording to replay, whole or cut short; false after one line
// naming the file and what is wrong with it.
bool read_recording(const std::string& path, headless_options& options, starting_table& table) {
    std::string error;
    const replay_reading reading =
        open_recording(path, options.recording, error, [&table](const replay_event& event) {
            if (event.call != replay_call::file_read) {
                return;
            }
            const int which = event.name == names_file ? 0 : event.name == scores_file ? 1 : -1;
            if (which >= 0 && !table.read[which]) {
                table.read[which] = true;
                table.outcome[which] = static_cast<file_outcome>(event.value);
                table.bytes[which] = event.bytes;
            }
        });
    if (reading != replay_reading::complete && reading != replay_reading::cut_short) {
        std::fprintf(stderr, "zantik-headless: %s\n", escaped_text(error).c_str());
        return false;
    }
    options.replay = true;
    options.recording_name = path;
    return true;
}

// A replay writes the top-ten files only into a folder that holds them as
// the recorded run found them at its start, or holds neither, so that it
// never replaces a table it did not start from; the name of the first
// that differs, or empty.
std::string file_not_as_found(const std::string& dir, const starting_table& table) {
    const char* names[2] = {names_file, scores_file};
    auto missing_there = [&dir](const char* name) {
        return kind_of_entry(dir + "/" + name) == path_kind::missing && errno == ENOENT;
    };
    if (missing_there(names[0]) && missing_there(names[1])) {
        return "";
    }
    for (int i = 0; i < 2; ++i) {
        if (!table.read[i]) {
            continue;
        }
        const std::string path = dir + "/" + names[i];
        std::vector<uint8_t> bytes;
        std::string error;
        const bool missing = missing_there(names[i]);
        const bool same =
            table.outcome[i] == file_outcome::missing
                ? missing
                : table.outcome[i] == file_outcome::bytes && !missing &&
                      read_whole_file(path, bytes, error) &&
                      (bytes == table.bytes[i] ||
                       (table.bytes[i].size() == max_recorded_file &&
                        bytes.size() > max_recorded_file &&
                        std::equal(table.bytes[i].begin(), table.bytes[i].end(), bytes.begin())));
        if (!same) {
            return path;
        }
    }
    return "";
}

// Seconds as "12" or "12.25" (at most 9 decimals), 0 to 10^9, as
// nanoseconds.
bool parse_seconds(const char* text, int64_t& ns) {
    int64_t whole = 0;
    int64_t part = 0;
    int64_t scale = 1'000'000'000;
    const char* at = text;
    for (; *at >= '0' && *at <= '9'; ++at) {
        whole = whole * 10 + (*at - '0');
        if (whole > 1'000'000'000) {
            return false;
        }
    }
    if (at == text) {
        return false;
    }
    if (*at == '.') {
        for (++at; *at >= '0' && *at <= '9'; ++at) {
            if (scale == 1) {
                return false;
            }
            scale /= 10;
            part += (*at - '0') * scale;
        }
    }
    ns = whole * 1'000'000'000 + part;
    return *at == '\0';
}

// Above this the fall delay, 10 (N - 2), would not fit a 32-bit count.
constexpr long long max_ticks = 200000000;

const char usage[] =
    "usage: zantik-headless [--dir DIR] [--art DIR] [--keys FILE] [--ticks N] [--start-time T]\n"
    "                       [--shots DIR] [--log FILE] [--max-polls N]\n"
    "                       [--record FILE | --replay FILE]\n"
    "                       [--gif FILE [--from SECONDS] [--to SECONDS]]";

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // A write beyond the file size limit fails (EFBIG) and is reported like
    // a full disk, instead of ending the runner.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    headless_options options;
    std::string keys_path;
    std::string replay_path;
    bool poll_limit_given = false;
    bool clip_part_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::puts(usage);
            return 0;
        }
        if (i + 1 >= argc) {
            return bad_arguments("missing value after " + option + " (--help lists the options)");
        }
        const char* value = argv[++i];
        long long number = 0;
        if (option == "--dir") {
            options.dir = value;
        } else if (option == "--art") {
            options.art_dir = value;
        } else if (option == "--keys") {
            keys_path = value;
        } else if (option == "--ticks") {
            if (!parse_integer(value, 3, number) || number > max_ticks) {
                return bad_arguments("--ticks needs a whole number from 3 to " +
                                     std::to_string(max_ticks));
            }
            options.ticks = static_cast<int>(number);
        } else if (option == "--start-time") {
            if (!parse_integer(value, 0, number) || number > 2147483647LL) {
                return bad_arguments("--start-time needs a whole number of seconds, 0 or more");
            }
            options.start_time = static_cast<int32_t>(number);
        } else if (option == "--shots") {
            options.shots_dir = value;
        } else if (option == "--log") {
            options.log_path = value;
        } else if (option == "--record") {
            options.record_path = value;
        } else if (option == "--replay") {
            replay_path = value;
        } else if (option == "--gif") {
            options.gif_path = value;
        } else if (option == "--from" || option == "--to") {
            int64_t ns = 0;
            if (!parse_seconds(value, ns)) {
                return bad_arguments(option + " needs seconds of the run, like 12 or 12.5");
            }
            (option == "--from" ? options.gif_from_ns : options.gif_to_ns) = ns;
            clip_part_given = true;
        } else if (option == "--max-polls") {
            if (!parse_integer(value, 0, number)) {
                return bad_arguments("--max-polls needs a whole number, 0 or more");
            }
            options.max_polls = number;
            poll_limit_given = true;
        } else {
            return bad_arguments("unknown option " + option + " (--help lists the options)");
        }
    }
    if (!replay_path.empty() && (!keys_path.empty() || !options.record_path.empty())) {
        return bad_arguments("--replay plays a recording: it takes neither --keys nor --record");
    }
    if (clip_part_given && options.gif_path.empty()) {
        return bad_arguments("--from and --to choose the part of a --gif clip");
    }
    if (options.gif_from_ns >= options.gif_to_ns) {
        return bad_arguments("--to must come after --from");
    }
    starting_table table;
    if (!replay_path.empty() && !read_recording(replay_path, options, table)) {
        return 2;
    }
    // A recording bounds its own run: a window's run of an hour polls far
    // more often than the usual limit.
    if (!replay_path.empty() && !poll_limit_given) {
        options.max_polls = INT64_MAX;
    }
    if (!is_folder(options.dir)) {
        return bad_arguments("cannot use the folder " + options.dir);
    }
    if (!options.art_dir.empty() && !is_folder(options.art_dir)) {
        return bad_arguments("cannot use the art folder " + options.art_dir);
    }
    if (!options.shots_dir.empty() && !is_folder(options.shots_dir)) {
        return bad_arguments("cannot use the shots folder " + options.shots_dir);
    }
    if (options.replay) {
        const std::string differs = file_not_as_found(options.dir, table);
        if (!differs.empty()) {
            options.replay_writes_files = false;
            std::fprintf(stderr,
                         "zantik-headless: %s is not as the recorded run found it: the replay "
                         "writes no top-ten files\n",
                         escaped_text(path_as_shown(differs)).c_str());
        }
    }
    if (!keys_path.empty()) {
        try {
            std::string text;
            std::string why;
            if (!read_script(keys_path, text, why)) {
                return bad_arguments(why);
            }
            std::string error;
            if (!parse_key_script(text, options.script, error)) {
                return bad_arguments("bad key script " + keys_path + ": " + error);
            }
        } catch (const std::bad_alloc&) {
            options.script = {};
            return bad_arguments("the key script " + keys_path +
                                 " is too large to hold in the memory this process may use");
        }
    }
    if (!options.log_path.empty()) {
        std::FILE* log = open_for_writing_at_once(options.log_path);
        if (log == nullptr) {
            return bad_arguments("cannot write the log " + options.log_path + ": " +
                                 std::strerror(errno));
        }
        std::fclose(log);
    }
    // The log goes to its file only: nothing of it is kept in memory.
    options.keep_log = false;
    return run_headless(std::move(options));
}
