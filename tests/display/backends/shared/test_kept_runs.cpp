// The runs kept in replays/: the last 20 and those whose games are in the
// top ten; a new run's name; the list the player reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/backends/shared/kept_runs.h"
#include "display/formats/replay_format.h"
#include "display/services.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A whole recording whose games ended with these scores.
std::vector<uint8_t> recording_with_scores(const std::vector<int>& scores, int64_t started) {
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
// day 2's game (150 points) is still in the table and stays; day 3's
// score is not; a file of the player's own is left alone.
TEST(kept_runs, the_last_20_and_those_in_the_top_ten_are_kept) {
    const std::string folder = start_scratch_machine();
    const std::string runs = folder + "/replays";
    fs::create_directory(runs);
    for (int day = 1; day <= 25; ++day) {
        const std::vector<int> scores = day == 2   ? std::vector<int>{12, 150}
                                        : day == 3 ? std::vector<int>{77}
                                                   : std::vector<int>{0};
        write_file(runs + "/" + run_name(day), recording_with_scores(scores, day));
    }
    write_file(runs + "/notes.txt", bytes_of("mine"));
    std::vector<uint8_t> table(20, 0);
    table[0] = 150;
    table[2] = 40;
    write_file(folder + "/topscore.top", table);

    std::string error;
    const std::string path = path_for_new_run(1767268800, error);  // 2026-01-01 12:00 UTC
    ASSERT_FALSE(path.empty()) << error;
    EXPECT_EQ(path.rfind(runs + "/run-", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".zrp");
    EXPECT_FALSE(file_exists(path));

    std::vector<std::string> expected = {"notes.txt", run_name(2)};
    for (int day = 7; day <= 25; ++day) {
        expected.push_back(run_name(day));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(runs), expected);

    const std::vector<kept_run> listed = list_kept_runs();
    ASSERT_EQ(listed.size(), 20u);
    EXPECT_EQ(listed.front().path, runs + "/" + run_name(25));
    EXPECT_EQ(listed.back().path, runs + "/" + run_name(2));
    EXPECT_EQ(listed.back().games, 2);
    EXPECT_EQ(listed.back().best, 150);
    EXPECT_EQ(listed.back().started, 2);
    const std::string text = kept_runs_text(listed);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
    EXPECT_NE(text.find("2 games  best    150"), std::string::npos) << text;
}

// The folder is made when it is missing; one that cannot be made is told.
TEST(kept_runs, the_folder_is_made_or_its_fault_told) {
    const std::string folder = start_scratch_machine();
    std::string error;
    const std::string path = path_for_new_run(0, error);
    EXPECT_FALSE(path.empty()) << error;
    EXPECT_TRUE(fs::is_directory(folder + "/replays"));

    write_file(folder + "/other", bytes_of("x"));
    set_game_folder((folder + "/other").c_str());
    error.clear();
    EXPECT_TRUE(path_for_new_run(0, error).empty());
    EXPECT_NE(error.find(folder + "/other/replays"), std::string::npos) << error;
}
