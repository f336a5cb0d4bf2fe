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

// The keys the game read in a recording (the reads of read_key), in order.
std::vector<int64_t> keys_read_in(const std::vector<uint8_t>& bytes) {
    std::vector<int64_t> keys;
    replay_recording recording;
    std::string problem;
    decode_recording(bytes.data(), bytes.size(), recording, problem,
                     [&keys](const replay_event& event) {
                         if (event.call == replay_call::read_key)
                             keys.push_back(event.value);
                     });
    return keys;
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

namespace {

// A clip the window told of in its title: its path, the part of the run,
// and the recording as it stood then.
struct told_clip {
    std::string path;
    int64_t from_ns = -1;
    int64_t end_ns = -1;
    std::vector<uint8_t> recording_then;
};

// F10, and the title's line once it is there.
told_clip press_f10(const zantik_window& window, const std::string& recording) {
    told_clip clip;
    EXPECT_TRUE(window.key("F10"));
    const std::string title = title_with(window, "zantik: saved ");
    EXPECT_FALSE(title.empty()) << window_title(window) << "\n" << window.output();
    clip.recording_then = read_file(recording);
    const size_t start = title.find("/");
    const size_t end = title.find(" (the run from ");
    if (start != std::string::npos && end != std::string::npos)
        clip.path = title.substr(start, end - start);
    clip.from_ns = seconds_after(title, "the run from ");
    clip.end_ns = seconds_after(title, " s to ");
    return clip;
}

// Every moment of the clip is the headless replay's screen then (of the
// whole recording, whose art is in art); the clip ends at the title's end,
// and so does the recording as it stood then: it was written out for it.
void expect_clip_of_the_run(const told_clip& clip, const replay_recording& whole,
                            const std::string& art, const std::string& name) {
    const std::vector<shown_frame> shown = read_clip(clip.path, clip.from_ns);
    ASSERT_FALSE(shown.empty()) << name;
    const int64_t clip_end = shown.back().start_ns + shown.back().delay_ns;
    const moments seen =
        screens_at_moments(make_scratch_folder(), whole, clip.from_ns, clip_end, art);
    expect_clip_shows(shown, seen, clip.from_ns, name);
    EXPECT_LE(clip_end - clip.from_ns, 30'000'000'000) << name;
    EXPECT_GE(clip_end, clip.end_ns - moment_ns) << name;
    EXPECT_LE(clip_end, clip.end_ns + moment_ns) << name;
    const std::string then_path = make_scratch_folder() + "/then.zrp";
    write_file(then_path, clip.recording_then);
    const moments up_to_then = screens_at_moments(
        make_scratch_folder(), decoded(then_path, replay_reading::cut_short), 0, INT64_MAX, art);
    EXPECT_GE(up_to_then.end_ns, clip.end_ns - moment_ns)
        << name << ": the recording was not written out";
    EXPECT_LE(up_to_then.end_ns, clip.end_ns + moment_ns) << name;
}

}  // namespace

TEST_F(window_clip, f10_saves_the_runs_last_moments_as_the_replay_shows_them) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);  // the game's own folder: the shots go there
    const std::string recording = folder + "/run.zrp";
    zantik_window window;
    ASSERT_TRUE(window.start(zantik_binary, folder, folder + "/output.txt", folder + "/timing.log",
                             {"--record", recording}))
        << window.problem;
    // At the first intro page, faded in, the game waits for a key.
    ASSERT_TRUE(window.wait_for_loads(loads));
    const told_clip at_the_intro = press_f10(window, recording);
    EXPECT_EQ(at_the_intro.path, folder + "/zantik-0001.gif");
    EXPECT_EQ(at_the_intro.from_ns, 0);
    EXPECT_GT(at_the_intro.end_ns, int64_t{loads} * 2'400'000) << "the fade is in the clip";
    ASSERT_TRUE(window.send("space", 1));
    ASSERT_TRUE(window.send("space", 1));
    ASSERT_TRUE(window.wait_for_loads(3 * loads));  // the game screen
    for (const char* key : {"4", "4", "5", "6", "2", "6", "6", "5", "2"})
        ASSERT_TRUE(window.send(key, 1)) << key;
    // In play, the game polling.
    const told_clip in_play = press_f10(window, recording);
    EXPECT_EQ(in_play.path, folder + "/zantik-0002.gif");
    EXPECT_EQ(in_play.from_ns, 0);  // a run shorter than 30 s: all of it
    // The clip holds the last key's answer: the recording as it stood then,
    // written out up to the clip's end, holds every key read, the last one
    // last (the run's own time, whatever the real clock did meanwhile).
    const std::vector<int64_t> read = keys_read_in(in_play.recording_then);
    EXPECT_EQ(read.size(), 2u + 9u) << "the clip ends before the last key";
    EXPECT_TRUE(!read.empty() && read.back() == '2') << "the clip ends before the last key";
    ASSERT_TRUE(window.key("X"));  // ends the game at once
    ASSERT_EQ(window.wait_for_exit(), 0) << window.output();

    const replay_recording whole = decoded(recording, replay_reading::complete);
    expect_clip_of_the_run(at_the_intro, whole, folder, "F10 at the intro");
    expect_clip_of_the_run(in_play, whole, folder, "F10 in play");
}
