// A run of the real window driven by key events under Xvfb (x_session.h),
// recorded, then replayed by zantik-headless: its top-ten files equal the
// window's byte for byte, and its final screen the window's last frame
// (an F12 shot taken before End) palette index for palette index. Replayed
// in the window, it passes through the same frames: every step of every
// fade, the screen and the colour registers at each load, CRC for CRC.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "x_session.h"

namespace {

const std::string zantik_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";
const std::string headless_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik-headless";

// Fades of the run, 101 colour-register loads each: the intro's first page
// in; out and the second page in; out and the game screen in; out after
// the game-over picture and the congratulations in; out and the top ten
// in; out, and the next game's screen in.
constexpr size_t loads = 101;

// The palette indices of an F12 shot (each screen pixel a 5 x 6 block).
std::vector<uint8_t> shot_indices(const std::string& path) {
    const png_picture picture = read_png(path);
    std::vector<uint8_t> indices;
    if (!picture.ok || picture.width != 1600 || picture.height != 1200 ||
        picture.pixels.size() != 1600u * 1200u) {
        return indices;
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            indices.push_back(picture.pixels[static_cast<size_t>(6 * y) * 1600 + 5 * x]);
        }
    }
    return indices;
}

// The screens of a timing log's colour-register loads, in order: the CRC
// of each "load T CRC" line.
std::vector<std::string> load_screens(const std::vector<std::string>& loads) {
    std::vector<std::string> screens;
    for (const std::string& line : loads)
        screens.push_back(line.substr(line.find(' ') + 1));
    return screens;
}

}  // namespace

class window_replay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!window_session_started(x_, zantik_binary))
            return;
    }

    x_session x_;
};

// zantik-headless --replay of a recording; its status, with standard error
// in the failure's message.
int replay_headless(const std::vector<std::string>& arguments, std::string& error) {
    const std::string here = make_scratch_folder();
    std::vector<std::string> command = {headless_binary};
    command.insert(command.end(), arguments.begin(), arguments.end());
    process_options options;
    options.error_file = here + "/stderr";
    const int status = run_process(command, options);
    const std::vector<uint8_t> bytes = read_file(here + "/stderr");
    error.assign(bytes.begin(), bytes.end());
    return status;
}

// Starts the game's window in folder, its output and timing log there.
bool start_window(zantik_window& window, const std::string& folder,
                  const std::vector<std::string>& arguments = {}) {
    return window.start(zantik_binary, folder, folder + "/output.txt", folder + "/timing.log",
                        arguments);
}

// Through the intro's two pages to the game screen, both pages read.
void reach_the_game_screen(const zantik_window& window) {
    ASSERT_TRUE(window.wait_for_loads(loads));
    ASSERT_TRUE(window.send("space", 1));
    ASSERT_TRUE(window.send("space", 1));
    ASSERT_TRUE(window.wait_for_loads(3 * loads));
}

namespace {

// The window's title, as the desktop has it.
std::string window_title(const zantik_window& window) {
    return output_of("xdotool getwindowname " + window.window);
}

bool title_holds(const zantik_window& window, const std::string& part) {
    return wait_until([&] { return window_title(window).find(part) != std::string::npos; });
}

}  // namespace

TEST_F(window_replay, a_window_run_replays_headless_and_in_the_window_the_same) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    const std::string recording = folder + "/run.zrp";
    const int64_t start_time = five_block_start_time();
    ASSERT_GE(start_time, 0);
    zantik_window window;
    ASSERT_TRUE(start_window(window, folder,
                             {"--record", recording, "--start-time", std::to_string(start_time)}))
        << window.problem;
    auto wait_for_loads = [&](size_t count) {
        ASSERT_TRUE(window.wait_for_loads(count))
            << "the game did not get that far: " << window.log_count("load") << " of " << count
            << " loads";
    };
    auto send = [&](const std::string& keys, size_t lines) {
        const size_t before = window.log_count("key");
        ASSERT_TRUE(window.key(keys)) << keys;
        ASSERT_TRUE(window.wait_for_keys(before + lines)) << keys;
    };

    wait_for_loads(loads);  // the first intro page
    send("space", 1);
    send("space", 1);
    wait_for_loads(3 * loads);  // the game screen
    // BEEP on, the five blocks side by side along the floor (two full
    // rows, two bells), a pause in the middle so that the second half is
    // sent once the game has read the first, a turn, the next level, then
    // the end of the game and SPACE at its picture.
    auto wait_for_reads = [&](size_t count) {
        ASSERT_TRUE(wait_until([&] { return window.log_count("read") >= count; }))
            << "the game read " << window.log_count("read") << " keys of " << count;
    };
    send("b 4 4 4 4 2 4 4 2 p", 10);
    wait_for_reads(12);
    send("p 2 6 6 2 6 6 6 6 2 5", 11);
    wait_for_reads(23);
    const size_t before_plus = window.log_count("key");
    ASSERT_EQ(run_command(x_tool + "xdotool type '+'"), 0);
    ASSERT_TRUE(window.wait_for_keys(before_plus + 1));
    send("4 2 t space", 4);
    wait_for_loads(5 * loads);  // the congratulations: the name entry
    send("A n n Return", 4);
    wait_for_loads(7 * loads);  // the top ten
    send("r", 1);
    wait_for_loads(9 * loads);  // the second game
    send("6 6 2 5 2 t space", 7);
    wait_for_loads(11 * loads);
    send("B o b Return", 4);
    wait_for_loads(13 * loads);  // the top ten again
    send("F12", 0);
    const std::string shot = folder + "/zantik-0001.png";
    ASSERT_TRUE(wait_until([&] { return shot_indices(shot).size() == 64000u; })) << "no F12 shot";
    send("e", 1);
    ASSERT_EQ(window.wait_for_exit(), 0) << window.output();

    const std::string replay_dir = make_scratch_folder();
    copy_game_art(replay_dir);
    const std::string shots = make_scratch_folder();
    std::string error;
    ASSERT_EQ(replay_headless({"--dir", replay_dir, "--replay", recording, "--shots", shots,
                               "--log", shots + "/log.txt"},
                              error),
              0)
        << error;
    for (const char* name : {"topnames.top", "topscore.top"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> saved = read_file(folder + "/" + name);
        EXPECT_FALSE(saved.empty());
        EXPECT_EQ(read_file(replay_dir + "/" + name), saved);
    }
    const std::vector<uint8_t> saved_names = read_file(folder + "/topnames.top");
    const std::string names(saved_names.begin(), saved_names.end());
    EXPECT_NE(names.find("Ann\r\n"), std::string::npos) << names;
    EXPECT_NE(names.find("Bob\r\n"), std::string::npos) << names;
    EXPECT_EQ(read_shot_pixels(shots + "/final.png"), shot_indices(shot));
    const std::vector<std::string> log = lines_of(shots + "/log.txt");
    EXPECT_EQ(log.back(), "end 0");
    EXPECT_EQ(std::count(log.begin(), log.end(), "bell"), 2) << "two full rows, two bells";

    // In the window, at eight times the pace (three +): the same fades,
    // step for step, each of the same screen, then the recorded end.
    const std::vector<std::string> played = load_screens(window.log_lines("load"));
    ASSERT_EQ(played.size(), 14 * loads);
    const std::string watched = make_scratch_folder();
    zantik_window replay;
    ASSERT_TRUE(start_window(replay, watched, {"--replay", recording})) << replay.problem;
    ASSERT_EQ(run_command(x_tool + "xdotool type --delay 30 '+++'"), 0);
    // At the recording's end its last frame stays until a key.
    EXPECT_TRUE(title_holds(replay, "the recording ends here")) << window_title(replay);
    ASSERT_TRUE(replay.key("space"));
    ASSERT_EQ(replay.wait_for_exit(), 0) << replay.output();
    const std::vector<std::string> replayed = load_screens(replay.log_lines("load"));
    ASSERT_EQ(replayed.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(replayed[i], played[i]) << "load " << i + 1 << " of " << played.size();
}

// Without --record the run goes into replays/ beside the top ten; where
// that cannot be, one line says so and the game is played all the same.
TEST_F(window_replay, every_run_is_kept_in_replays_or_told_why_not) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "a file in the folder's place" : "kept");
        const std::string folder = make_scratch_folder();
        copy_game_art(folder);
        if (blocked) {
            write_file(folder + "/replays", bytes_of("not a folder"));
        }
        zantik_window window;
        ASSERT_TRUE(start_window(window, folder)) << window.problem;
        ASSERT_NO_FATAL_FAILURE(reach_the_game_screen(window));
        ASSERT_TRUE(window.send("X", 1));
        ASSERT_EQ(window.wait_for_exit(), 0) << window.output();
        if (blocked) {
            const std::string output = window.output();
            EXPECT_EQ(output, "zantik: cannot use the folder " + folder +
                                  "/replays: a file is in its place; the run goes on "
                                  "unrecorded\n");
            continue;
        }
        EXPECT_EQ(window.output(), "");
        std::vector<std::string> runs;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/replays")) {
            runs.push_back(entry.path().string());
        }
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].substr(runs[0].size() - 4), ".zrp");
        const std::string replay_dir = make_scratch_folder();
        copy_game_art(replay_dir);
        const std::string log = replay_dir + "/log.txt";
        std::string error;
        EXPECT_EQ(replay_headless({"--dir", replay_dir, "--replay", runs[0], "--log", log}, error),
                  0)
            << error;
        EXPECT_EQ(lines_of(log), (std::vector<std::string>{"mode 19", "key 32", "key 32", "key 88",
                                                           "mode 3", "end 0"}));
    }
}

// A run killed while it is recorded leaves a recording cut short that
// plays up to the last chunk written: once the game screen is up, a chunk
// is written at least every 2^19 calls, and the test kills the game after
// the next one.
TEST_F(window_replay, a_killed_run_replays_to_where_it_stopped) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    const std::string recording = folder + "/run.zrp";
    const int64_t start_time = five_block_start_time();
    ASSERT_GE(start_time, 0);
    zantik_window window;
    ASSERT_TRUE(start_window(window, folder,
                             {"--record", recording, "--start-time", std::to_string(start_time)}))
        << window.problem;
    ASSERT_NO_FATAL_FAILURE(reach_the_game_screen(window));
    // A chunk comes at least every 2^19 calls, a few seconds of play: a
    // minute is ample on a busy machine, and ends well inside the test's
    // own time limit with the fault named.
    constexpr std::chrono::seconds growth_limit{60};
    const size_t written = read_file(recording).size();
    ASSERT_TRUE(wait_until([&] { return read_file(recording).size() > written; }, growth_limit))
        << "the recording did not grow in " << growth_limit.count() << " s of play (" << written
        << " bytes)";
    end_process(window.pid);

    const std::string replay_dir = make_scratch_folder();
    copy_game_art(replay_dir);
    const std::string log = replay_dir + "/log.txt";
    std::string error;
    EXPECT_EQ(replay_headless({"--dir", replay_dir, "--replay", recording, "--log", log}, error),
              3);
    EXPECT_NE(error.find(recording + ": the recording is cut short"), std::string::npos) << error;
    const std::vector<std::string> lines = lines_of(log);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"mode 19", "key 32", "key 32"}));
    EXPECT_EQ(lines.back(), "end 3");
}

// A replay of a run cut short (killed at the game screen): the title says
// REPLAY with the run's date and file and follows the speed (+) and the
// pause (p); where the recording ends, the title says so and the window
// stays with its last frame until a key, which ends it with status 3.
TEST_F(window_replay, a_replay_says_so_in_its_title_and_stays_at_its_end) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    const std::string recording = folder + "/run.zrp";
    {
        zantik_window window;
        ASSERT_TRUE(start_window(window, folder, {"--record", recording})) << window.problem;
        ASSERT_NO_FATAL_FAILURE(reach_the_game_screen(window));
        const size_t written = read_file(recording).size();
        ASSERT_TRUE(wait_until([&] { return read_file(recording).size() > written; }));
        end_process(window.pid);
    }
    zantik_window replay;
    ASSERT_TRUE(start_window(replay, folder, {"--replay", recording})) << replay.problem;
    EXPECT_TRUE(title_holds(replay, "zantik: REPLAY of 20")) << window_title(replay);
    EXPECT_TRUE(title_holds(replay, "(run.zrp), 1x")) << window_title(replay);
    ASSERT_TRUE(replay.key("KP_Add"));
    EXPECT_TRUE(title_holds(replay, "(run.zrp), 2x")) << window_title(replay);
    ASSERT_TRUE(replay.key("p"));
    EXPECT_TRUE(title_holds(replay, ", 2x, paused")) << window_title(replay);
    ASSERT_TRUE(replay.key("p"));
    EXPECT_TRUE(wait_until([&] {
        return window_title(replay).find("paused") == std::string::npos;
    })) << window_title(replay);
    EXPECT_TRUE(title_holds(replay, "(run.zrp): the recording ends here")) << window_title(replay);
    // The frame stays: the window has not ended by itself, and the game
    // screen is still shown.
    EXPECT_TRUE(replay.running());
    rgb_picture picture;
    EXPECT_TRUE(replay.capture_until(
        picture, [](const rgb_picture& shown) { return picture_box(shown).w > shown.width / 2; }));
    EXPECT_TRUE(replay.running());
    ASSERT_TRUE(replay.key("space"));
    EXPECT_EQ(replay.wait_for_exit(), 3);
    EXPECT_NE(replay.output().find("the recording is cut short"), std::string::npos)
        << replay.output();
}
