// The runs kept in replays/: the last 20 and those whose games are in the
// top ten; a new run's name; the list the player reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/backends/shared/kept_runs.h"
#include "display/formats/replay_format.h"
#include "display/recording/replay.h"
#include "display/services.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A recording whose games ended with these scores: whole, or cut short
// as a killed run leaves it (no end, a part of a chunk last).
std::vector<uint8_t> recording_with_scores(const std::vector<int>& scores, int64_t started,
                                           bool whole = true) {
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
    begin_events_payload(events, static_cast<int64_t>(scores.size()));
    replay_coder coder;
    for (size_t i = 0; i < scores.size(); ++i) {
        replay_event event;
        event.call = replay_call::game_score;
        event.number = static_cast<int64_t>(i) + 1;
        event.value = scores[i];
        append_event(events, coder, event);
    }
    add('E', events);
    if (!whole) {
        const std::vector<uint8_t> part = replay_chunk('E', events);
        file.insert(file.end(), part.begin(), part.begin() + 7);
        return file;
    }
    add('Z', end_payload(static_cast<int64_t>(scores.size()) + 1, 0));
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

std::string run_name(int day) {
    return "run-202601" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-120000.zrp";
}

}  // namespace

// 25 runs, days 1 to 25: the new one makes the 20th with days 7 to 25;
// day 2's game (150 points) is still in the table and stays, and so does
// day 4's (40 points), though that run was cut short; day 3's score is
// not; a file of the player's own is left alone. Day 25's run, the
// newest, was cut short too: it is listed as such.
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
    for (int day = 7; day <= 25; ++day) {
        expected.push_back(run_name(day));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(runs), expected);

    const std::vector<kept_run> listed = list_kept_runs();
    ASSERT_EQ(listed.size(), 22u);
    EXPECT_EQ(listed.front().path, path);
    EXPECT_EQ(listed.front().games, 0);
    EXPECT_FALSE(listed.front().whole);
    EXPECT_EQ(listed[1].path, runs + "/" + run_name(25));
    EXPECT_FALSE(listed[1].whole);
    EXPECT_EQ(listed[20].path, runs + "/" + run_name(4));
    EXPECT_FALSE(listed[20].whole);
    EXPECT_EQ(listed[20].best, 40);
    EXPECT_EQ(listed.back().path, runs + "/" + run_name(2));
    EXPECT_TRUE(listed.back().whole);
    EXPECT_EQ(listed.back().games, 2);
    EXPECT_EQ(listed.back().best, 150);
    EXPECT_EQ(listed.back().started, 2);
    const std::string text = kept_runs_text(listed);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22);
    EXPECT_NE(text.find("2 games  best    150"), std::string::npos) << text;
    EXPECT_NE(text.find(run_name(25) + "  (cut short)\n"), std::string::npos) << text;
    EXPECT_NE(text.find(run_name(4) + "  (cut short)\n"), std::string::npos) << text;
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
    EXPECT_NE(error.find(folder + "/other/replays"), std::string::npos) << error;
}
