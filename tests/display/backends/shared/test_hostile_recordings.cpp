// Recordings made to hurt: large files of valid events, a clock that never
// changes, and the kept runs' folder with files the game did not make.
// Each is refused or played within bounds, with one line.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/backends/shared/kept_runs.h"
#include "display/file_system/file_system.h"
#include "display/formats/replay_format.h"
#include "display/recording/replay.h"
#include "display/services.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string headless_binary = ZANTIK_BINARY_DIR "/zantik-headless" ZANTIK_EXE;
const std::string window_binary = ZANTIK_BINARY_DIR "/zantik" ZANTIK_EXE;

using bytes = std::vector<uint8_t>;

void put_u32(bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void put_number(bytes& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

// A chunk laid out by hand, as docs/replay.md says.
void add_chunk(bytes& file, char kind, const bytes& payload) {
    const size_t at = file.size();
    file.push_back(static_cast<uint8_t>(kind));
    put_u32(file, static_cast<uint32_t>(payload.size()));
    put_u32(file, ~static_cast<uint32_t>(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    put_u32(file, crc32_of(file.data() + at, file.size() - at));
}

// The file's start and a header ("1.0", started at 0).
bytes recording_start() {
    bytes file = bytes_of("ZANTIKRP");
    put_u32(file, 1);
    put_u32(file, crc32_of(file.data(), file.size()));
    add_chunk(file, 'H', {3, '1', '.', '0', 0});
    return file;
}

// What a run's first four calls find: no top-ten files, then Space at
// the two pages of the intro.
void add_game_start(bytes& payload) {
    for (const char* name : {"topnames.top", "topscore.top"}) {
        payload.insert(payload.end(), {5, 1, 1, 12});
        payload.insert(payload.end(), name, name + 12);
        payload.push_back(0);
    }
    payload.insert(payload.end(), {3, 1, 32, 0, 3, 1, 32, 0});
}

// `size` bytes or a little more of poll events that pass every check
// (answers yes and no in turn, one call apart), in chunks of 4 MiB, then
// a game's end with `score` points and the end chunk.
bytes poll_recording(size_t size, int score) {
    bytes file = recording_start();
    int64_t call = 0;
    while (file.size() < size) {
        const size_t events = std::min<size_t>((size - file.size()) / 3 + 1, 1300000);
        bytes payload;
        const int64_t start = call == 0 ? 4 : 0;
        put_number(payload, static_cast<uint64_t>(call + start + static_cast<int64_t>(events) + 1));
        if (call == 0) {
            add_game_start(payload);
            call = 4;
        }
        for (size_t i = 0; i < events; ++i) {
            ++call;
            payload.insert(payload.end(), {2, 1, static_cast<uint8_t>(call & 1)});
        }
        ++call;
        payload.insert(payload.end(), {6, 1});
        put_number(payload, static_cast<uint64_t>(score) * 2);
        add_chunk(file, 'E', payload);
    }
    bytes end;
    put_number(end, static_cast<uint64_t>(call + 1));
    end.push_back(0);
    add_chunk(file, 'Z', end);
    return file;
}

#ifndef _WIN32
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool memory_measured = false;
#else
constexpr bool memory_measured = true;
#endif

struct measured_run {
    int status = -1;
    long peak_bytes = 0;
    std::string output, error;
};

// The program run in `folder`, its peak memory measured.
measured_run run_measured(const std::vector<std::string>& args, const std::string& folder) {
    measured_run run;
    const std::string out_path = make_scratch_folder() + "/out";
    const std::string error_path = make_scratch_folder() + "/error";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0 || freopen(out_path.c_str(), "w", stdout) == nullptr ||
            freopen(error_path.c_str(), "w", stderr) == nullptr) {
            _exit(126);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.peak_bytes = usage.ru_maxrss * 1024L;
    }
    const bytes out = read_file(out_path);
    const bytes error = read_file(error_path);
    run.output.assign(out.begin(), out.end());
    run.error.assign(error.begin(), error.end());
    return run;
}

#endif

long count_lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

}  // namespace

// 65 MiB of valid poll events (more than a file the game reads whole may
// hold, as a run of many hours makes): checked and played holding a chunk
// at a time, so the replay's peak memory stays below half the file (every
// event decoded into memory made it some 48 times the file). The game's
// fifth call is a clock read, so the replay parts there: status 2.
TEST(hostile_recordings, a_large_recording_plays_in_little_memory) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: a child's peak memory from wait4";
#else
    if (!memory_measured) {
        GTEST_SKIP() << "a sanitizer's own memory would be measured";
    }
    const size_t size = 65 * 1024 * 1024;
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    const std::string path = folder + "/large.zrp";
    write_file(path, poll_recording(size, 10));
    const measured_run run =
        run_measured({headless_binary, "--dir", folder, "--replay", path}, folder);
    EXPECT_EQ(run.status, 2) << run.error;
    EXPECT_EQ(count_lines(run.error), 1) << run.error;
    EXPECT_NE(run.error.find("a clock reading at call 5"), std::string::npos) << run.error;
    EXPECT_LT(run.peak_bytes, static_cast<long>(size / 2)) << run.peak_bytes / 1048576 << " MiB";
#endif
}

// The kept runs are read for their scores alone: a 65 MiB run among them
// costs `zantik --replays` less than half its size, and is listed.
TEST(hostile_recordings, the_kept_runs_are_read_in_little_memory) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: a child's peak memory from wait4";
#else
    if (!memory_measured) {
        GTEST_SKIP() << "a sanitizer's own memory would be measured";
    }
    const size_t size = 65 * 1024 * 1024;
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    fs::create_directory(folder + "/replays");
    write_file(folder + "/replays/run-20260101-120000.zrp", poll_recording(size, 321));
    const measured_run run = run_measured({window_binary, "--replays"}, folder);
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.output.find("best    321"), std::string::npos) << run.output;
    EXPECT_LT(run.peak_bytes, static_cast<long>(size / 2)) << run.peak_bytes / 1048576 << " MiB";
#endif
}

namespace {

// 2^62 calls covered, the start of a game and one clock reading, nothing
// after: the
// game's speed measurement would wait for ever for the clock to change.
bytes still_clock_recording() {
    bytes file = recording_start();
    bytes payload;
    put_number(payload, uint64_t{1} << 62);
    add_game_start(payload);
    payload.insert(payload.end(), {1, 1, 0xD0, 0x0F});  // call 5: the clock reads 1000
    add_chunk(file, 'E', payload);
    return file;
}

}  // namespace

// A clock that stands still longer than any run's is refused when the
// replay gets there (status 2, one line); --max-polls bounds a replay's
// calls of every kind, clock reads too (status 4).
TEST(hostile_recordings, a_clock_that_never_changes_ends_the_replay) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    const std::string path = folder + "/still.zrp";
    write_file(path, still_clock_recording());
    struct limit_case {
        std::vector<std::string> extra;
        int status;
        const char* says;  // nullptr: nothing
    };
    const limit_case cases[] = {
        {{"--max-polls", "100"}, 4, nullptr},
        {{}, 2, "stands still for more than 200000000 reads"},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.status);
        std::vector<std::string> args = {headless_binary, "--dir", folder, "--replay", path};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const std::string error_path = make_scratch_folder() + "/error";
        process_options options;
        options.error_file = error_path;
        EXPECT_EQ(run_process(args, options), c.status);
        const bytes error_bytes = read_file(error_path);
        const std::string error(error_bytes.begin(), error_bytes.end());
        EXPECT_EQ(count_lines(error), c.says == nullptr ? 0 : 1) << error;
        if (c.says != nullptr) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_NE(error.find(path_as_shown(path)), std::string::npos) << error;
        }
    }
}

namespace {

// A whole run of one game with this score: the start, a clock reading,
// the game's end.
bytes run_with_score(int score) {
    bytes file = recording_start();
    bytes payload = {6};  // every call up to 6 answered
    add_game_start(payload);
    payload.insert(payload.end(), {1, 1, 0xD0, 0x0F, 6, 1});  // call 5: the clock; call 6: the end
    put_number(payload, static_cast<uint64_t>(score) * 2);
    add_chunk(file, 'E', payload);
    add_chunk(file, 'Z', {7, 0});
    return file;
}

std::string day_name(int day, const char* time = "120000") {
    return "run-202601" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-" + time +
           ".zrp";
}

}  // namespace

// Past the last 20, only what reads as a run of this format and is not in
// the top ten is removed: a player's own run-….zrp, a newer format's run
// and a damaged one stay, each named once; a run of 65 MiB whose game is
// in the table stays too.
TEST(hostile_recordings, the_keeping_rule_removes_only_its_own_runs) {
    const std::string folder = start_scratch_machine();
    const std::string runs = folder + "/replays";
    fs::create_directory(runs);
    for (int day = 10; day < 30; ++day) {
        write_file(runs + "/" + day_name(day), run_with_score(0));
    }
    bytes newer = bytes_of("ZANTIKRP");
    put_u32(newer, 2);
    put_u32(newer, crc32_of(newer.data(), newer.size()));
    bytes damaged = run_with_score(0);
    damaged[damaged.size() - 1] ^= 1;
    write_file(runs + "/run-2026-notes.zrp", bytes_of("my notes\n"));
    write_file(runs + "/" + day_name(1), newer);
    write_file(runs + "/" + day_name(2), damaged);
    write_file(runs + "/" + day_name(3), run_with_score(77));  // not in the table: removed
    write_file(runs + "/" + day_name(4), poll_recording(65 * 1024 * 1024, 150));
    bytes table(20, 0);
    table[0] = 150;
    write_file(folder + "/topscore.top", table);

    testing::internal::CaptureStderr();
    std::string error;
    const bool started = record_new_run(1767268800, error);
    stop_recording_and_replay();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << error;

    const std::vector<std::string> names = folder_listing(runs);
    for (const std::string& kept : {std::string("run-2026-notes.zrp"), day_name(1), day_name(2),
                                    day_name(4), day_name(29, "120001")}) {
        EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << kept;
    }
    EXPECT_EQ(std::find(names.begin(), names.end(), day_name(3)), names.end());
    EXPECT_EQ(read_file(runs + "/" + day_name(1)), newer);
    EXPECT_EQ(read_file(runs + "/run-2026-notes.zrp"), bytes_of("my notes\n"));
    for (const std::string& named : {std::string("run-2026-notes.zrp"), day_name(1), day_name(2)}) {
        size_t count = 0;
        for (size_t at = said.find(named); at != std::string::npos; at = said.find(named, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, 1u) << named << " in:\n" << said;
    }
    EXPECT_NE(said.find("newer zantik"), std::string::npos) << said;
    EXPECT_EQ(said.find(day_name(4)), std::string::npos) << said;
}

// With the clock set back a day, each start's run still sorts as the
// newest: the next start keeps it (among the last 20), and no run is
// named before the newest there.
TEST(hostile_recordings, a_clock_set_back_never_loses_the_last_run) {
    const std::string folder = start_scratch_machine();
    const std::string runs = folder + "/replays";
    fs::create_directory(runs);
    for (int day = 2; day < 22; ++day) {
        write_file(runs + "/" + day_name(day), run_with_score(0));
    }
    std::string error;
    // 2026-01-01 12:00 UTC, before every name.
    ASSERT_TRUE(record_new_run(1767268800, error)) << error;
    stop_recording_and_replay();
    const std::string first = runs + "/" + day_name(21, "120001");
    ASSERT_TRUE(file_exists(first));
    ASSERT_TRUE(record_new_run(1767268800, error)) << error;
    stop_recording_and_replay();
    EXPECT_TRUE(file_exists(first));
    EXPECT_TRUE(file_exists(runs + "/" + day_name(21, "120002")));
}

// A name that is taken is never replaced: the exclusive start refuses it
// (EEXIST, the file untouched), and a new run takes the next free name.
TEST(hostile_recordings, a_taken_name_is_never_replaced) {
    const std::string folder = start_scratch_machine();
    const std::string runs = folder + "/replays";
    fs::create_directory(runs);
    const bytes other = run_with_score(5);
    const std::string taken = runs + "/" + day_name(1);
    write_file(taken, other);
    std::string error;
    EXPECT_FALSE(start_recording_in_new_file(taken, error));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(taken), other);

    // Another copy's run at this second and the next: the new run is
    // named after them, theirs are left as they were.
    write_file(runs + "/" + day_name(1, "120001"), other);
    ASSERT_TRUE(record_new_run(1767268800 - 86400 * 3, error)) << error;
    stop_recording_and_replay();
    EXPECT_EQ(read_file(taken), other);
    EXPECT_EQ(read_file(runs + "/" + day_name(1, "120001")), other);
    EXPECT_TRUE(file_exists(runs + "/" + day_name(1, "120002")));
}

// A start on a full disk (here a file-size limit below the recording's
// first bytes): no recording, the reason told, and no empty run left.
TEST(hostile_recordings, a_start_on_a_full_disk_leaves_no_run_file) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's file-size limit";
#else
    const std::string folder = start_scratch_machine();
    fs::create_directory(folder + "/replays");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool started = record_new_run(0, error);
        _exit(!started && error.find(std::strerror(EFBIG)) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(folder_listing(folder + "/replays"), std::vector<std::string>{});
#endif
}

// In a sticky folder everyone may write, another user's link named
// "replays", or a link of theirs among the runs, is not followed: a start
// records nothing into the folder it leads to and removes nothing there,
// and the list does not read through it (as for the top ten's files).
TEST(hostile_recordings, another_users_links_to_the_runs_are_not_followed) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's sticky folder and link owners";
#else
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can make a link another user owns";
    }
    const std::string folder = start_scratch_machine();
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const std::string secret = make_scratch_folder();
    for (int day = 1; day <= 25; ++day) {
        write_file(secret + "/" + day_name(day), run_with_score(0));
    }
    const std::vector<std::string> secret_names = folder_listing(secret);
    const std::string link = folder + "/replays";
    fs::create_symlink(secret, link);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_FALSE(record_new_run(0, error));
    stop_recording_and_replay();
    EXPECT_NE(error.find(link), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
    EXPECT_EQ(folder_listing(secret), secret_names);
    EXPECT_TRUE(list_kept_runs().empty());

    // The folder itself the player's own and everyone's to write, with
    // another user's link to a private run among the runs.
    fs::remove(link);
    fs::create_directory(link);
    ASSERT_EQ(chmod(link.c_str(), 01777), 0);
    const std::string run_link = link + "/" + day_name(1);
    fs::create_symlink(secret + "/" + day_name(2), run_link);
    ASSERT_EQ(lchown(run_link.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(list_kept_runs().empty());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(record_new_run(0, error)) << error;
    stop_recording_and_replay();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_symlink(run_link));
    EXPECT_EQ(folder_listing(secret), secret_names);
#endif
}

namespace {

// No byte of the text is a control byte but the line ends (CR LF on
// Windows), and there are `lines` of them.
void expect_plain_lines(const std::string& shown, long lines) {
    std::string text;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!(shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n')) {
            text += shown[i];
        }
    }
    EXPECT_EQ(count_lines(text), lines) << text;
    EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) {
        return c != '\n' && (c < 32 && c >= 0);
    })) << text;
    EXPECT_EQ(text.find('\x7f'), std::string::npos) << text;
}

}  // namespace

// Text from a file reaches the terminal with its control bytes escaped: a
// version text of escape sequences, a recorded file name holding a line
// feed, a kept run's name holding both.
TEST(hostile_recordings, a_files_text_is_shown_escaped) {
    const std::string forged = "\nzantik: top ten saved";
    const std::string version = "\x1b]0;owned\x07\x1b[2J\x7f";
    struct text_case {
        const char* what;
        bytes file;
        const char* says;
    };
    std::vector<text_case> cases;
    {
        bytes file = bytes_of("ZANTIKRP");
        put_u32(file, 1);
        put_u32(file, crc32_of(file.data(), file.size()));
        bytes header = {static_cast<uint8_t>(version.size())};
        header.insert(header.end(), version.begin(), version.end());
        header.push_back(0);
        add_chunk(file, 'H', header);
        add_chunk(file, 'E', {1, 2, 1, 1});  // call 1: a poll where the game reads a file
        cases.push_back({"a version text", file, "\\x1b]0;owned\\x07\\x1b[2J\\x7f"});
    }
    {
        bytes file = recording_start();
        const std::string name = "topnames.top" + forged;
        bytes payload = {1, 5, 1, 1, static_cast<uint8_t>(name.size())};
        payload.insert(payload.end(), name.begin(), name.end());
        payload.push_back(0);
        add_chunk(file, 'E', payload);
        cases.push_back({"a recorded file name", file, "topnames.top\\x0azantik: top ten saved"});
    }
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = make_scratch_folder();
        copy_game_art(folder);
        const std::string path = folder + "/text.zrp";
        write_file(path, c.file);
        const std::string error_path = make_scratch_folder() + "/error";
        process_options options;
        options.error_file = error_path;
        EXPECT_EQ(run_process({headless_binary, "--dir", folder, "--replay", path}, options), 2);
        const bytes error_bytes = read_file(error_path);
        const std::string error(error_bytes.begin(), error_bytes.end());
        expect_plain_lines(error, 1);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }

    const std::string machine = start_scratch_machine();
    fs::create_directory(machine + "/replays");
    write_file(machine + "/replays/run-\x1b[2J" + forged + ".zrp", run_with_score(3));
    expect_plain_lines(kept_runs_text(list_kept_runs()), 1);
}

// A replay into a folder whose top ten is not the one the recorded run
// began with (an entry made since, or a table of its own) plays the same
// run without reading that table, but replaces none of its files: one
// line names the file that differs. Into a folder holding the starting
// table, or no top-ten file at all, it writes the files as the run did.
TEST(hostile_recordings, a_replay_never_replaces_a_table_it_did_not_start_from) {
    const std::string recorded = make_scratch_folder();
    copy_game_art(recorded);
    const bytes start_names = bytes_of("Cleo\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    const bytes start_scores = {40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    write_file(recorded + "/topnames.top", start_names);
    write_file(recorded + "/topscore.top", start_scores);
    const std::string keys = make_scratch_folder() + "/keys.txt";
    write_file(keys, bytes_of("  b4442<wait 3000>62566662<wait 200000><space>Ann<enter>e"));
    const std::string recording = make_scratch_folder() + "/run.zrp";
    const std::string recorded_log = make_scratch_folder() + "/log";
    process_options quiet;
    ASSERT_EQ(run_process({headless_binary, "--dir", recorded, "--keys", keys, "--record",
                           recording, "--log", recorded_log},
                          quiet),
              0);
    ASSERT_NE(read_file(recorded + "/topnames.top"), start_names);

    struct folder_case {
        const char* what;
        bytes names, scores;
        bool written;
    };
    const bytes later_names = bytes_of("Cleo\r\nMine\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    const bytes later_scores = {40, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const folder_case cases[] = {
        {"the starting table", start_names, start_scores, true},
        {"an entry made since", later_names, later_scores, false},
        {"no table: nothing is replaced", {}, {}, true},
        {"the names file alone", later_names, {}, false},
    };
    for (const folder_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_scratch_folder();
        copy_game_art(dir);
        if (!c.names.empty()) {
            write_file(dir + "/topnames.top", c.names);
        }
        if (!c.scores.empty()) {
            write_file(dir + "/topscore.top", c.scores);
        }
        const std::string log = make_scratch_folder() + "/log";
        const std::string error_path = make_scratch_folder() + "/error";
        process_options options;
        options.error_file = error_path;
        EXPECT_EQ(run_process({headless_binary, "--dir", dir, "--replay", recording, "--log", log},
                              options),
                  0);
        const bytes error_bytes = read_file(error_path);
        const std::string error(error_bytes.begin(), error_bytes.end());
        EXPECT_EQ(read_file(log), read_file(recorded_log));
        if (c.written) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(read_file(dir + "/topnames.top"), read_file(recorded + "/topnames.top"));
            EXPECT_EQ(read_file(dir + "/topscore.top"), read_file(recorded + "/topscore.top"));
        } else {
            EXPECT_EQ(count_lines(error), 1) << error;
            EXPECT_NE(error.find(path_as_shown(dir + "/topnames.top") +
                                 " is not as the recorded run found it"),
                      std::string::npos)
                << error;
            EXPECT_EQ(read_file(dir + "/topnames.top"), c.names);
            EXPECT_EQ(file_exists(dir + "/topscore.top"), !c.scores.empty());
        }
    }
}
