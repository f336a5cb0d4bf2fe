// F10 in the real window under Xvfb (x_session.h): the last 30 s of the
// run as a GIF in the shots' folder, told in the title. Read back with
// giflib, the clip shows at every 20 ms moment the screen that a headless
// replay of the same recording has then, index for index, with its
// colours; it ends where F10 was pressed, which the recording as it stood
// then reaches too. (A clip that cannot be saved: test_installed.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "clip_check.h"
#include "test_support.h"
#include "x_session.h"

namespace {

const std::string zantik_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";
constexpr size_t loads = 101;  // colour-register loads of a fade

std::string window_title(const zantik_window& window) {
    return output_of("xdotool getwindowname " + window.window);
}

// The title once it holds part; empty when it never does.
std::string title_with(const zantik_window& window, const std::string& part) {
    std::string title;
    const bool seen = wait_until([&] {
        title = window_title(window);
        return title.find(part) != std::string::npos;
    });
    return seen ? title : "";
}

replay_recording decoded(const std::string& path, replay_reading wanted) {
    const std::vector<uint8_t> bytes = read_file(path);
    replay_recording recording;
    std::string problem;
    EXPECT_EQ(decode_recording(bytes.data(), bytes.size(), recording, problem), wanted) << problem;
    return recording;
}

// "S.mmm" seconds after `after` in text, as nanoseconds; -1 when none.
int64_t seconds_after(const std::string& text, const std::string& after) {
    const size_t at = text.find(after);
    if (at == std::string::npos)
        return -1;
    return static_cast<int64_t>(std::llround(std::atof(text.c_str() + at + after.size()) * 1e3)) *
           1'000'000;
}

}  // namespace

class window_clip : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!window_session_started(x_, zantik_binary))
            return;
        // Nothing of the player's: a home and desktop folders of the test's.
        const std::string home = make_scratch_folder();
        setenv("HOME", home.c_str(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            setenv(name, (home + "/" + name).c_str(), 1);
        setenv("TMPDIR", make_scratch_folder().c_str(), 1);
    }

    x_session x_;
};

TEST_F(window_clip, f10_saves_the_runs_last_moments_as_the_replay_shows_them) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);  // the game's own folder: the shots go there
    const std::string recording = folder + "/run.zrp";
    zantik_window window;
    ASSERT_TRUE(window.start(zantik_binary, folder, folder + "/output.txt", folder + "/timing.log",
                             {"--record", recording}))
        << window.problem;
    ASSERT_TRUE(window.wait_for_loads(loads));
    ASSERT_TRUE(window.send("space", 1));
    ASSERT_TRUE(window.send("space", 1));
    ASSERT_TRUE(window.wait_for_loads(3 * loads));  // the game screen
    for (const char* key : {"4", "4", "5", "6", "2", "6", "6", "5", "2"})
        ASSERT_TRUE(window.send(key, 1)) << key;
    const std::vector<std::string> keys = window.log_lines("key");
    ASSERT_FALSE(keys.empty());
    const int64_t last_key_us = std::atoll(keys.back().c_str());

    ASSERT_TRUE(window.key("F10"));
    const std::string title = title_with(window, "zantik: saved ");
    ASSERT_FALSE(title.empty()) << window_title(window) << "\n" << window.output();
    // The recording as it stood when the clip was made.
    const std::vector<uint8_t> then = read_file(recording);
    const std::string path = folder + "/zantik-0001.gif";
    EXPECT_NE(title.find(path), std::string::npos) << title;
    const int64_t from_ns = seconds_after(title, "the run from ");
    const int64_t end_ns = seconds_after(title, " s to ");
    EXPECT_EQ(from_ns, 0) << title;  // a run shorter than 30 s: all of it
    EXPECT_GT(end_ns, 1'000'000'000) << title;
    ASSERT_TRUE(window.key("X"));  // ends the game at once
    ASSERT_EQ(window.wait_for_exit(), 0) << window.output();

    // Every moment of the clip is the headless replay's screen then.
    const replay_recording whole = decoded(recording, replay_reading::complete);
    const std::vector<shown_frame> shown = read_clip(path, from_ns);
    ASSERT_FALSE(shown.empty());
    const int64_t clip_end = shown.back().start_ns + shown.back().delay_ns;
    const moments seen =
        screens_at_moments(make_scratch_folder(), whole, from_ns, clip_end, folder);
    expect_clip_shows(shown, seen, from_ns, "F10's clip");
    EXPECT_LE(clip_end - from_ns, 30'000'000'000);
    // The title's end is the clip's, to the moment.
    EXPECT_GE(clip_end, end_ns - moment_ns);
    EXPECT_LE(clip_end, end_ns + moment_ns);
    // It ends at F10: after the last key the game had before it, and where
    // the recording as it stood then ends, written out for the clip.
    EXPECT_GT(end_ns, last_key_us * 1000) << "the clip ends before the last key";
    const std::string then_path = make_scratch_folder() + "/then.zrp";
    write_file(then_path, then);
    const moments up_to_then = screens_at_moments(
        make_scratch_folder(), decoded(then_path, replay_reading::cut_short), 0, INT64_MAX, folder);
    EXPECT_GE(up_to_then.end_ns, end_ns - moment_ns) << "the recording was not written out";
    EXPECT_LE(up_to_then.end_ns, end_ns + moment_ns);
}
