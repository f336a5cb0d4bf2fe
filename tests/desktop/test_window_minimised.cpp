// The window minimised halts the emulated PC; the window merely without
// the focus plays on. zantik runs under its own Xvfb with openbox
// (x_session.h) in level-1 play, where a stone falls a row every 0.8 s;
// the window's timing log tells what the machine did: each present line
// the change counter of the frame, and the game thread's suspend and
// resume lines the counter and the moment it halted and went on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;

const std::string zantik_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";

// A line "T C ..." of the timing log: microseconds since the start, the
// change counter.
struct logged {
    int64_t time_us = -1;
    int64_t changes = -1;
};

std::vector<logged> logged_lines(const zantik_window& window, const std::string& kind) {
    std::vector<logged> lines;
    for (const std::string& line : window.log_lines(kind)) {
        std::istringstream in(line);
        logged entry;
        in >> entry.time_us >> entry.changes;
        lines.push_back(entry);
    }
    return lines;
}

logged last_present(const zantik_window& window) {
    const std::vector<logged> presents = logged_lines(window, "present");
    return presents.empty() ? logged{} : presents.back();
}

// Whether a frame after moment showed another change than changes.
bool changed_after(const zantik_window& window, int64_t moment_us, int64_t changes) {
    for (const logged& present : logged_lines(window, "present")) {
        if (present.time_us > moment_us && present.changes != changes)
            return true;
    }
    return false;
}

// The window's state as the window manager keeps it in WM_STATE:
// "Iconic" when minimised, "Normal" when shown.
bool window_state_is(const std::string& window, const std::string& state) {
    return output_of(x_tool + "xprop -id " + window + " WM_STATE").find("window state: " + state) !=
           std::string::npos;
}

class window_minimised : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!window_session_started(x_, zantik_binary))
            return;
        for (const char* program : {"xprop", "xev"}) {
            if (!have_program(program))
                GTEST_SKIP() << program << " is not installed";
        }
        const std::string folder = make_scratch_folder();
        copy_game_art(folder);
        ASSERT_TRUE(
            window_.start(zantik_binary, folder, folder + "/output.txt", folder + "/timing.log"))
            << window_.problem;
        ASSERT_NO_FATAL_FAILURE(reach_level_1_play());
    }

    void TearDown() override {
        // The windows before the X server they are on.
        end_process(other_);
        end_process(window_.pid);
    }

    // Through the intro's two pages to the game screen, faded in, and on
    // until the first stone has fallen a row: a frame half a fall step
    // after the fade's last load.
    void reach_level_1_play() {
        ASSERT_TRUE(window_.wait_for_loads(101));
        ASSERT_TRUE(window_.send("space", 1));
        ASSERT_TRUE(window_.send("space", 1));
        ASSERT_TRUE(window_.wait_for_loads(303));
        const logged faded_in = logged_lines(window_, "load").back();
        ASSERT_TRUE(wait_until([&] {
            return last_present(window_).time_us > faded_in.time_us + 400'000;
        })) << "nothing moved on the game screen";
    }

    // The game ends at the exit command, with status 0: it went on.
    void exit_the_game() {
        ASSERT_TRUE(window_.send("X", 1));
        EXPECT_EQ(window_.wait_for_exit(), 0) << window_.output();
    }

    x_session x_;
    zantik_window window_;
    pid_t other_ = -1;
};

TEST_F(window_minimised, the_emulated_pc_stands_still_and_goes_on_when_restored) {
    const std::string& id = window_.window;
    ASSERT_EQ(run_command(x_tool + "xdotool windowminimize --sync " + id), 0);
    ASSERT_TRUE(wait_until([&] { return window_state_is(id, "Iconic"); }))
        << "openbox did not iconify the window";
    ASSERT_TRUE(wait_until([&] { return window_.log_count("suspend") > 0; }))
        << "the game thread never halted";
    const logged suspended = logged_lines(window_, "suspend").front();
    std::this_thread::sleep_for(5s);  // minimised for at least this long

    EXPECT_EQ(window_.log_count("resume"), 0u) << "the halt ended while minimised";
    EXPECT_FALSE(changed_after(window_, suspended.time_us, suspended.changes))
        << "the screen changed while minimised";
    ASSERT_TRUE(wait_until([&] {
        run_command(x_tool + "xdotool windowactivate --sync " + id + " >/dev/null 2>&1");
        return window_state_is(id, "Normal");
    })) << "the window was not restored";
    ASSERT_TRUE(wait_until([&] { return window_.log_count("resume") > 0; }))
        << "the game thread did not go on";
    const logged resumed = logged_lines(window_, "resume").front();
    EXPECT_EQ(resumed.changes, suspended.changes);
    EXPECT_GE(resumed.time_us - suspended.time_us, 5'000'000);
    EXPECT_EQ(window_.log_count("suspend"), 1u);

    // The stone falls again.
    EXPECT_TRUE(wait_until([&] {
        return changed_after(window_, resumed.time_us, resumed.changes);
    })) << "nothing moved after the window was restored";
    exit_the_game();
}

TEST_F(window_minimised, a_window_without_the_focus_plays_on) {
    // Another client's window takes the focus; zantik's stays shown.
    other_ = spawn({"xev", "-name", "other-client", "-geometry", "200x150+20+20"}, "", "");
    std::string other;
    ASSERT_TRUE(wait_until([&] {
        other = output_of(x_tool + "xdotool search --name '^other-client$'");
        return !other.empty() && other.find('\n') == std::string::npos;
    })) << "no window of the other client";
    ASSERT_TRUE(wait_until([&] {
        if (output_of(x_tool + "xdotool getwindowfocus") == other)
            return true;
        run_command(x_tool + "xdotool windowactivate --sync " + other + " >/dev/null 2>&1");
        return false;
    })) << "the other window never got the focus";
    EXPECT_TRUE(window_state_is(window_.window, "Normal"));

    // Frames for five seconds by the log's clock, six fall steps, each
    // showing a change: the emulated PC runs on.
    const logged unfocused = last_present(window_);
    ASSERT_TRUE(wait_until([&] {
        return last_present(window_).time_us >= unfocused.time_us + 5'000'000 ||
               window_.log_count("suspend") > 0;
    }));
    EXPECT_EQ(window_.log_count("suspend"), 0u) << "the game halted without the focus";
    EXPECT_GT(last_present(window_).changes, unfocused.changes);
    EXPECT_EQ(output_of(x_tool + "xdotool getwindowfocus"), other)
        << "the focus came back meanwhile";

    ASSERT_EQ(run_command(x_tool + "xdotool windowactivate --sync " + window_.window), 0);
    ASSERT_TRUE(
        wait_until([&] { return output_of(x_tool + "xdotool getwindowfocus") == window_.window; }));
    exit_the_game();
}

}  // namespace
