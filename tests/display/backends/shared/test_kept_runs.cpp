// The runs kept in replays/: the last 20 and those whose games are in the
// top ten; a new run's name; the list the player reads.
#include <gtest/gtest.h>

#include <algorithm>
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

// A recording whose games ended with these scores, with a game begun first
// (a clock reading) when asked: whole, or cut short as a killed run leaves
// it (no end, a part of a chunk last).
std::vector<uint8_t> recording_with_scores(const std::vector<int>& scores, int64_t started,
                                           bool whole = true, bool begun = false) {
    std::vector<uint8_t> file = replay_file_start();
    auto add = [&file](char kind, const std::vector<uint8_t>& payload) {
        const std::vector<uint8_t> chunk = replay_chunk(kind, payload);
        file.insert(file.end(), chunk.begin(), chunk.end());
    };
    replay_header header;
    header.game_version = "1.0";
    header.started = started;
    add('H', header_payload(header));
    std::vector<uint8_t> events;
    const int64_t calls = static_cast<int64_t>(scores.size()) + (begun ? 1 : 0);
    begin_events_payload(events, calls);
    replay_coder coder;
    if (begun) {
        replay_event clock;
        clock.number = 1;
        clock.value = started;
        append_event(events, coder, clock);
    }
    for (size_t i = 0; i < scores.size(); ++i) {
        replay_event event;
        event.call = replay_call::game_score;
        event.number = static_cast<int64_t>(i) + (begun ? 2 : 1);
        event.value = scores[i];
        append_event(events, coder, event);
    }
    add('E', events);
    if (!whole) {
        const std::vector<uint8_t> part = replay_chunk('E', events);
        file.insert(file.end(), part.begin(), part.begin() + 7);
        return file;
    }
    add('Z', end_payload(calls + 1, 0));
    return file;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

template <typename T>
std::vector<T> joined(std::vector<T> front, const std::vector<T>& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

std::string run_name(int day) {
    return "run-202601" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-120000.zrp";
}

}  // namespace

// 25 runs, days 1 to 25, each with a game: days 6 to 25 are the last 20
// (the new one, with no game yet, is not counted); day 2's game (150
// points) is still in the table and stays, and so does day 4's (40
// points), though that run was cut short; day 3's score is not; a file of
// the player's own is left alone. Day 25's run, the newest, was cut short
// too: it is listed as such.
TEST(kept_runs, the_last_20_and_those_in_the_top_ten_are_kept) {
    const std::string folder = start_scratch_machine();
    const std::string runs = folder + "/replays";
    fs::create_directory(runs);
    for (int day = 1; day <= 25; ++day) {
        const std::vector<int> scores = day == 2   ? std::vector<int>{12, 150}
                                        : day == 3 ? std::vector<int>{77}
                                        : day == 4 ? std::vector<int>{40}
                                                   : std::vector<int>{0};
        write_file(runs + "/" + run_name(day),
                   recording_with_scores(scores, day, day != 4 && day != 25));
    }
    write_file(runs + "/notes.txt", bytes_of("mine"));
    std::vector<uint8_t> table(20, 0);
    table[0] = 150;
    table[2] = 40;
    write_file(folder + "/topscore.top", table);

    std::string error;
    // 2026-01-01 12:00 UTC: before the newest name, so the new run is
    // named a second after it.
    ASSERT_TRUE(record_new_run(1767268800, error)) << error;
    stop_recording_and_replay();
    const std::string path = runs + "/run-20260125-120001.zrp";
    EXPECT_TRUE(file_exists(path));

    std::vector<std::string> expected = {"notes.txt", run_name(2), run_name(4),
                                         "run-20260125-120001.zrp"};
    for (int day = 6; day <= 25; ++day) {
        expected.push_back(run_name(day));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(runs), expected);

    const std::vector<kept_run> listed = list_kept_runs();
    ASSERT_EQ(listed.size(), 23u);
    EXPECT_EQ(listed.front().path, path);
    EXPECT_EQ(listed.front().games, 0);
    EXPECT_FALSE(listed.front().whole);
    EXPECT_EQ(listed[1].path, runs + "/" + run_name(25));
    EXPECT_FALSE(listed[1].whole);
    EXPECT_EQ(listed[21].path, runs + "/" + run_name(4));
    EXPECT_FALSE(listed[21].whole);
    EXPECT_EQ(listed[21].best, 40);
    EXPECT_EQ(listed.back().path, runs + "/" + run_name(2));
    EXPECT_TRUE(listed.back().whole);
    EXPECT_EQ(listed.back().games, 2);
    EXPECT_EQ(listed.back().best, 150);
    EXPECT_EQ(listed.back().started, 2);
    const std::string text = kept_runs_text(listed);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23);
    EXPECT_NE(text.find("2 games  best    150"), std::string::npos) << text;
    EXPECT_NE(text.find(run_name(25) + "  (cut short)\n"), std::string::npos) << text;
    EXPECT_NE(text.find(run_name(4) + "  (cut short)\n"), std::string::npos) << text;
}

// Which runs a start keeps, newest first (day 30 the newest): a run with a
// game counts among the last 20, one with no game goes unless it is cut
// short (another copy may be playing it) and among the 20 newest files.
TEST(kept_runs, only_runs_holding_a_game_count_among_the_last_20) {
    enum class kind { game, begun_cut_short, empty, empty_cut_short, in_table, not_a_run };
    struct keep_case {
        const char* name;
        std::vector<kind> runs;  // day 30 first, then 29, ...
        std::vector<bool> kept;  // the same order
    };
    const std::vector<kind> twenty_games(20, kind::game);
    auto all = [](size_t n, bool value) { return std::vector<bool>(n, value); };
    const std::vector<keep_case> cases = {
        {"an empty run goes at the next start", {kind::empty, kind::game}, {false, true}},
        {"a game quit before its end counts", {kind::begun_cut_short, kind::game}, {true, true}},
        {"empty runs push no game out",
         joined<kind>({kind::empty, kind::empty, kind::empty}, twenty_games),
         joined<bool>(all(3, false), all(20, true))},
        {"the 21st game goes, one in the top ten stays",
         joined<kind>(twenty_games, {kind::game, kind::in_table}),
         joined<bool>(all(20, true), {false, true})},
        {"a cut-short empty run stays among the 20 newest files",
         joined<kind>({kind::empty_cut_short}, joined<kind>(twenty_games, {kind::empty_cut_short})),
         joined<bool>({true}, joined<bool>(all(20, true), {false}))},
        {"a file that is no run is never removed",
         joined<kind>({kind::not_a_run}, joined<kind>(twenty_games, {kind::not_a_run})),
         joined<bool>({true}, joined<bool>(all(20, true), {true}))},
    };
    for (const keep_case& c : cases) {
        ASSERT_EQ(c.runs.size(), c.kept.size()) << c.name;
        const std::string folder = start_scratch_machine();
        const std::string runs = folder + "/replays";
        fs::create_directory(runs);
        std::vector<uint8_t> table(20, 0);
        table[0] = 200;
        write_file(folder + "/topscore.top", table);
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            const int64_t started = 1767268800 - static_cast<int64_t>(i) * 86400;
            const std::string name = "run-2026" + std::to_string(1000 + 30 - i).substr(1) +
                                     "01-120000.zrp";  // newest first by name
            std::vector<uint8_t> bytes;
            switch (c.runs[i]) {
                case kind::game:
                    bytes = recording_with_scores({40}, started);
                    break;
                case kind::begun_cut_short:
                    bytes = recording_with_scores({}, started, false, true);
                    break;
                case kind::empty:
                    bytes = recording_with_scores({}, started);
                    break;
                case kind::empty_cut_short:
                    bytes = recording_with_scores({}, started, false, false);
                    break;
                case kind::in_table:
                    bytes = recording_with_scores({200}, started);
                    break;
                case kind::not_a_run:
                    bytes = bytes_of("no recording");
                    break;
            }
            write_file(runs + "/" + name, bytes);
            if (c.kept[i]) {
                expected.push_back(name);
            }
        }
        std::string error;
        testing::internal::CaptureStderr();
        const bool started = record_new_run(1767268800, error);
        stop_recording_and_replay();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << c.name << ": " << error;
        const std::string path = recorded_path();
        expected.push_back(path.substr(path.rfind('/') + 1));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(runs), expected) << c.name;
    }
}

// 23 quick starts (the intro, then the window closed), then a game
// played: at the next start that game's run is there, and none of the 23.
TEST(kept_runs, quick_starts_then_a_game_keep_the_games_run) {
    const std::string folder = start_scratch_machine();
    std::string error;
    std::string path;
    for (int start = 0; start < 24; ++start) {
        ASSERT_TRUE(record_new_run(1767268800 + start, error)) << error;
        stop_recording_and_replay();
        path = recorded_path();
        write_file(path,
                   recording_with_scores(start == 23 ? std::vector<int>{57} : std::vector<int>{},
                                         1767268800 + start, true, start == 23));
    }
    const std::string game_run = path;
    ASSERT_TRUE(record_new_run(1767268900, error)) << error;
    stop_recording_and_replay();
    // The new run (its start alone, cut short) and the game's.
    const std::vector<kept_run> listed = list_kept_runs();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].path, recorded_path());
    EXPECT_EQ(listed[1].path, game_run);
    EXPECT_EQ(listed[1].games, 1);
    EXPECT_EQ(listed[1].best, 57);
}

// The folder is made when it is missing; one that cannot be made is told.
TEST(kept_runs, the_folder_is_made_or_its_fault_told) {
    const std::string folder = start_scratch_machine();
    std::string error;
    EXPECT_TRUE(record_new_run(0, error)) << error;
    stop_recording_and_replay();
    EXPECT_TRUE(fs::is_directory(folder + "/replays"));

    write_file(folder + "/other", bytes_of("x"));
    set_game_folder((folder + "/other").c_str());
    error.clear();
    EXPECT_FALSE(record_new_run(0, error));
    // Named as the system shows a path (backslashes on Windows).
    EXPECT_NE(error.find(path_as_shown(folder + "/other/replays")), std::string::npos) << error;
}

TEST(kept_runs, local_time_text_writes_the_fields_zero_padded) {
    use_utc_as_local_time();
    struct time_case {
        int64_t seconds;
        const char* format;
        const char* wanted;
    };
    const time_case cases[] = {
        {1767268800, "%Y%m%d-%H%M%S", "20260101-120000"},
        {1767268800 + 9 * 3600 + 5 * 60 + 7, "%Y-%m-%d %H:%M:%S", "2026-01-01 21:05:07"},
        {0, "%Y-%m-%d %H:%M", "1970-01-01 00:00"},
        {951825599, "%d.%m.%Y %H:%M:%S", "29.02.2000 11:59:59"},
        {4102444799, "%Y%m%d%H%M%S", "20991231235959"},
        {1767268800, "100%% at %H", "100% at 12"},
        {1767268800, "plain", "plain"},
    };
    for (const time_case& c : cases)
        EXPECT_EQ(local_time_text(c.seconds, c.format), c.wanted) << c.format;
}
