// End-to-end tests of the real window on a Wayland desktop: zantik runs
// under a headless sway of the test's own (wayland_session.h) in a scratch
// folder with the game's art; one virtual keyboard types, grim takes
// pictures, swaymsg tells where the window is. Where sway, grim or the test
// keyboard are missing, or the window was not built, the tests are
// skipped; where sway cannot start at all, they are skipped saying why.
//
// Every step waits for what it needs up to wait_limit, which holds on a
// slow machine under heavy load; none waits a fixed time. Each test has a
// sway of its own; CTest counts each as two of its jobs (PROCESSORS 2),
// like the X window tests, so that desktops do not starve each other.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "test_support.h"
#include "wayland_session.h"
#include "x_session.h"

namespace {

using steady = std::chrono::steady_clock;

const std::string zantik_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";

long long milliseconds(steady::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The headless runner's picture of the game's screen at its first poll
// for a key after the intro's two pages; false when it cannot be had.
bool headless_game_screen(rgb_picture& picture) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    write_file(folder + "/keys.txt", bytes_of("  <shot g>"));
    const int status =
        run_command(std::string(ZANTIK_BINARY_DIR) + "/zantik-headless --dir " + folder +
                    " --keys " + folder + "/keys.txt --shots " + folder + " >/dev/null 2>&1");
    return status == 3 && read_png(folder + "/g.png", picture) && picture.width == 320 &&
           picture.height == 200;
}

// Screen pixels a window picture shows in a colour other than the
// headless picture's (320 x 200), by more than 2 in red, green or blue,
// outside the left-out boxes (screen coordinates). The window shows the
// 4:3 picture filling it; pixel (x, y) is sampled at the middle of its
// area. A picture not 4:3 shows none of them.
struct screen_box {
    int x0, y0, x1, y1;
};

int mismatches(const rgb_picture& window, const rgb_picture& screen,
               const std::vector<screen_box>& left_out = {}) {
    if (window.width * 3 != window.height * 4 || window.width < 320)
        return 320 * 200;
    int count = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool skipped = false;
            for (const screen_box& b : left_out)
                skipped = skipped || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
            if (skipped)
                continue;
            const uint8_t* colour = screen.at(x, y);
            const uint8_t* shown =
                window.at((2 * x + 1) * window.width / 640, (2 * y + 1) * window.height / 400);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(shown[c] - colour[c]) > 2) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

std::string text_of(const picture_area& b) {
    return std::to_string(b.w) + "x" + std::to_string(b.h) + "+" + std::to_string(b.x) + "+" +
           std::to_string(b.y);
}

// A session and the game's window on it; the renderer as in the X tests:
// the window's own choice, and SDL's software renderer.
class wayland_window_test : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        std::string why;
        if (wayland_test_cannot_run(zantik_binary, why))
            GTEST_SKIP() << why;
    }

    void TearDown() override { end_process(zantik_.pid); }

    // The session, then the window on it.
    void start() {
        const wayland_start started = session_.start();
        if (started == wayland_start::cannot_run)
            GTEST_SKIP() << "sway cannot start here: " << session_.problem;
        ASSERT_TRUE(started == wayland_start::ready) << session_.problem;
        folder_ = make_scratch_folder();
        copy_game_art(folder_);
        use_renderer(GetParam());
        const auto launched = steady::now();
        ASSERT_TRUE(start_on_wayland(session_, zantik_, folder_)) << zantik_.problem;
        const std::vector<std::string> first = zantik_.log_lines("first_present");
        std::cout << "[ timing ] sway ready in " << session_.sway_start.count()
                  << " ms; zantik's first frame " << std::atoll(first.at(0).c_str()) / 1000
                  << " ms after its start, its window shown and focused "
                  << milliseconds(steady::now() - launched) << " ms after the launch\n";
    }

    void wait_for_loads(size_t count) {
        ASSERT_TRUE(zantik_.wait_for_loads(count))
            << "the game did not get that far: " << zantik_.log_count("load") << " of " << count
            << " loads";
    }

    void send(const std::string& keys, size_t lines) {
        std::string problem;
        ASSERT_TRUE(send_on_wayland(session_, zantik_, keys, lines, problem)) << problem;
    }

    // As send, once the game has read every key before it, so that the
    // queue has room: the keys test gives more keys than the queue holds,
    // and a busy game may read them late.
    void send_once_read(const std::string& keys, size_t lines) {
        ASSERT_TRUE(zantik_.wait_for_reads())
            << "before " << keys << " the game read " << zantik_.log_count("read") << " bytes of "
            << zantik_.log_count("key") << " keys";
        send(keys, lines);
    }

    void type(const std::string& keys) { ASSERT_TRUE(session_.type(keys)) << keys; }

    void wait_for_intro() { wait_for_loads(101); }

    void wait_for_game_screen() {
        wait_for_intro();
        send("space", 1);
        send("space", 1);
        wait_for_loads(303);
    }

    // Waits until sway shows the window at a size (and fullscreen or not);
    // the last view seen.
    wayland_view wait_for_view(int w, int h, bool fullscreen) {
        wayland_view view;
        wait_until([&] {
            view = session_.view();
            return view.found && view.rect.w == w && view.rect.h == h &&
                   view.fullscreen == fullscreen;
        });
        return view;
    }

    // Pictures of the window until one shows what shown wants; the last.
    template <typename wanted>
    rgb_picture capture_until(wanted shown) {
        rgb_picture picture;
        wait_until([&] {
            const wayland_view view = session_.view();
            return view.found && session_.capture(view.rect, picture) && shown(picture);
        });
        return picture;
    }

    // The window w x h in the desktop's units, all of it on the output,
    // showing the headless runner's intro on pixels_w x pixels_h pixels.
    void expect_the_intro_at(int w, int h, int pixels_w, int pixels_h) {
        const wayland_view view = wait_for_view(w, h, false);
        EXPECT_EQ(view.rect.w, w);
        EXPECT_EQ(view.rect.h, h);
        const size_t by = session_.mode.find('x');
        const int output_w = std::atoi(session_.mode.c_str());
        const int output_h = std::atoi(session_.mode.c_str() + by + 1);
        const int scale = std::atoi(session_.scale.c_str());
        EXPECT_GE(view.rect.x, 0);
        EXPECT_GE(view.rect.y, 0);
        EXPECT_LE(view.rect.x + view.rect.w, output_w / scale);
        EXPECT_LE(view.rect.y + view.rect.h, output_h / scale);
        rgb_picture headless;
        ASSERT_TRUE(headless_intro(headless));
        rgb_picture window =
            capture_until([&](const rgb_picture& p) { return mismatches(p, headless) == 0; });
        EXPECT_EQ(window.width, pixels_w);
        EXPECT_EQ(window.height, pixels_h);
        EXPECT_EQ(mismatches(window, headless), 0) << "pixels differ from the headless shot";
    }

    wayland_session session_;
    zantik_window zantik_;
    std::string folder_;
};

TEST_P(wayland_window_test, the_intro_is_the_headless_runners_picture) {
    start();
    wait_for_intro();
    rgb_picture headless;
    ASSERT_TRUE(headless_intro(headless));
    rgb_picture window =
        capture_until([&](const rgb_picture& p) { return mismatches(p, headless) == 0; });
    EXPECT_EQ(window.width, 960);
    EXPECT_EQ(window.height, 720);
    EXPECT_EQ(mismatches(window, headless), 0) << "pixels differ from the headless shot";
}

TEST_P(wayland_window_test, the_game_screen_is_the_headless_runners_and_x_ends_with_0) {
    start();
    wait_for_game_screen();
    rgb_picture headless;
    ASSERT_TRUE(headless_game_screen(headless));
    // The well and the next stone move and change with time and chance.
    const std::vector<screen_box> moving = {{90, 0, 195, 190}, {222, 104, 288, 142}};
    rgb_picture window =
        capture_until([&](const rgb_picture& p) { return mismatches(p, headless, moving) == 0; });
    EXPECT_EQ(mismatches(window, headless, moving), 0) << "pixels differ from the headless shot";
    type("X");
    EXPECT_EQ(zantik_.wait_for_exit(), 0) << zantik_.output();
    EXPECT_EQ(zantik_.output(), "");
}

TEST_P(wayland_window_test, keys_reach_the_game_as_the_pc_keyboard_gives_them) {
    start();
    wait_for_intro();
    send("a", 1);
    send("plus", 1);
    send("Q", 1);
    // Each once the game has read the ones before: the queue holds 15
    // keys, and a busy game may read them late.
    for (const char* name : named_keys) {
        send_once_read(name, 1);
    }
    // The keypad by its key code, so that Num Lock decides what it is; the
    // keymap starts with Num Lock off.
    send_once_read("Num_Lock 83", 1);
    send_once_read("Num_Lock 84 83 80", 2);
    send_once_read("Num_Lock 80 91", 2);
    const std::vector<std::string> keys = zantik_.key_bytes();
    EXPECT_EQ(keys, pc_keyboard_bytes);
}

TEST_P(wayland_window_test, f11_and_alt_enter_switch_fullscreen_and_back_keeping_4_to_3) {
    start();
    wait_for_intro();
    for (const char* keys : {"F11", "alt+Return", "alt+KP_Enter"}) {
        type(keys);
        const wayland_view full = wait_for_view(1280, 1024, true);
        EXPECT_TRUE(full.fullscreen) << keys;
        EXPECT_EQ(full.rect.w, 1280) << keys;
        EXPECT_EQ(full.rect.h, 1024) << keys;
        rgb_picture picture = capture_until([&](const rgb_picture& p) {
            return near_box(p, {0, 32, 1280, 960});
        });
        EXPECT_TRUE(near_box(picture, {0, 32, 1280, 960}))
            << keys << ": the picture is at " << text_of(picture_box(picture));
        type(keys);
        const wayland_view back = wait_for_view(960, 720, false);
        EXPECT_FALSE(back.fullscreen) << keys;
        EXPECT_EQ(back.rect.w, 960) << keys;
        EXPECT_EQ(back.rect.h, 720) << keys;
        picture = capture_until([&](const rgb_picture& p) {
            return near_box(p, {0, 0, 960, 720});
        });
        EXPECT_TRUE(near_box(picture, {0, 0, 960, 720}))
            << keys << " back: the picture is at " << text_of(picture_box(picture));
    }
}

// At output scale 2 the window uses every pixel of the screen: the 1280 x
// 1024 output is 640 x 512 in the desktop's units, the window 640 x 480 of
// them, drawn on 1280 x 960 pixels that are the headless picture's.
TEST_P(wayland_window_test, at_output_scale_2_the_window_draws_every_pixel_sharp) {
    session_.scale = "2";
    start();
    wait_for_intro();
    expect_the_intro_at(640, 480, 1280, 960);
}

// On an output too low for 960 x 720 the first window is the largest
// 320k x 240k that fits, and sway shows all of it. (sway draws no frame
// here: a desktop's own title bar is not told to a Wayland window.)
TEST_P(wayland_window_test, the_first_window_fits_a_small_output) {
    session_.mode = "1280x600";
    start();
    wait_for_intro();
    expect_the_intro_at(640, 480, 640, 480);
}

TEST_P(wayland_window_test, a_lost_compositor_ends_the_game_in_one_line_with_status_1) {
    start();
    wait_for_intro();
    const auto lost = session_.kill_compositor();
    const int status = zantik_.wait_for_exit();
    const auto ended = steady::now();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(zantik_.output(), "zantik: the display was lost; the game ends\n");
    std::cout << "[ timing ] the window ended " << milliseconds(ended - lost)
              << " ms after sway was killed\n";
}

// A desktop with no seat, or a keyboard without keymap: SDL 2.26 would
// crash there. The window asks first; with no X display to use instead it
// cannot open, and says why in one line.
class wayland_faulty_desktop_test : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        std::string why;
        if (wayland_test_cannot_run(zantik_binary, why))
            GTEST_SKIP() << why;
        ASSERT_TRUE(desktop_.start(GetParam())) << desktop_.problem;
        folder_ = make_scratch_folder();
        copy_game_art(folder_);
    }

    std::string fault() const {
        return std::string(GetParam()) == "no-seat" ? "offers no seat"
                                                    : "gives its keyboard no keymap";
    }

    faulty_wayland_desktop desktop_;
    std::string folder_;
};

TEST_P(wayland_faulty_desktop_test, without_an_x_display_the_window_says_why_and_ends_with_1) {
    const std::string command =
        "cd " + folder_ + " && env -u DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 " +
        zantik_binary + " >out.txt 2>err.txt";
    EXPECT_EQ(run_command(command), 1);
    EXPECT_EQ(lines_of(folder_ + "/err.txt"),
              std::vector<std::string>{"zantik: cannot open a window: the Wayland desktop " +
                                       fault() + ", and there is no X display to use instead"});
    EXPECT_EQ(lines_of(folder_ + "/out.txt"), std::vector<std::string>{});
}

// Asked for Wayland by name, with an X display there too: the window opens
// on X11, says so, and plays.
TEST_P(wayland_faulty_desktop_test, with_an_x_display_the_window_opens_there_instead) {
    if (const char* missing = missing_x_program())
        GTEST_SKIP() << missing << " is not installed";
    x_session x;
    const x_start started = x.start();
    if (started == x_start::cannot_run)
        GTEST_SKIP() << "Xvfb cannot start here: " << x.problem;
    ASSERT_TRUE(started == x_start::ready) << x.problem;
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    zantik_window window;
    const bool shown =
        window.start(zantik_binary, folder_, folder_ + "/output.txt", folder_ + "/timing.log");
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(shown) << window.problem;
    // To the game's screen, whose X ends the program.
    ASSERT_TRUE(window.wait_for_loads(101)) << "the intro did not fade in";
    ASSERT_TRUE(window.send("space", 1)) << "the first page took no space";
    ASSERT_TRUE(window.send("space", 1)) << "the second page took no space";
    ASSERT_TRUE(window.wait_for_loads(303)) << "the game's screen did not fade in";
    EXPECT_EQ(run_command(x_tool + "xdotool type X"), 0);
    EXPECT_EQ(window.wait_for_exit(), 0) << window.output();
    EXPECT_EQ(window.output(),
              "zantik: the Wayland desktop " + fault() + "; the window opens on X11 instead\n");
}

INSTANTIATE_TEST_SUITE_P(faults, wayland_faulty_desktop_test,
                         ::testing::Values("no-seat", "no-keymap"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.param[3] == 's' ? std::string("no_seat")
                                                         : std::string("no_keymap");
                         });

INSTANTIATE_TEST_SUITE_P(drawing, wayland_window_test, ::testing::Values("", "software"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "own_choice");
                         });

}  // namespace
