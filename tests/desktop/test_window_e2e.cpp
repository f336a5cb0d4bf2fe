// End-to-end tests of the real window: zantik runs under its own Xvfb
// (x_session.h) in a scratch folder with the game's art; xdotool types,
// ImageMagick's import takes pictures of the window. Where Xvfb or the
// tools are missing, or the window was not built, the tests are skipped.
//
// Every step waits for what it needs (a line in the log, a size, a picture)
// up to wait_limit, which holds on a slow machine under heavy load; none
// waits a fixed time. Each test has an X server of its own on a display
// number Xvfb chooses (-displayfd), so tests and test runs side by side
// never share one; CTest runs several side by side, each counted as two
// of its jobs (PROCESSORS 2), so that they do not starve each other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

const std::string zantik_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";

using box = picture_area;

struct window_geometry {
    int w = 0, h = 0;
};

// Each test runs with the window's own choice of drawing (on the
// processor, into the window's surface, under Xvfb) and with SDL's
// renderers, which enlarge by whole multiples and smooth on a render
// target.
class window_test : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (!window_session_started(x_, zantik_binary))
            return;
        folder_ = make_scratch_folder();
        copy_game_art(folder_);
        start_zantik();
    }

    void TearDown() override {
        // The window before the X server it is on.
        end_process(zantik_.pid);
    }

    void start_zantik() {
        use_renderer(GetParam());
        log_path_ = folder_ + "/timing.log";
        ASSERT_TRUE(zantik_.start(zantik_binary, folder_, folder_ + "/output.txt", log_path_))
            << zantik_.problem;
        window_ = zantik_.window;
    }

    std::vector<std::string> log_lines(const std::string& kind) { return zantik_.log_lines(kind); }
    size_t log_count(const std::string& kind) { return zantik_.log_count(kind); }

    void wait_for_loads(size_t count) {
        ASSERT_TRUE(zantik_.wait_for_loads(count))
            << "the game did not get that far: " << log_count("load") << " of " << count
            << " loads";
    }

    void wait_for_keys(size_t count) {
        ASSERT_TRUE(zantik_.wait_for_keys(count))
            << "the window took " << log_count("key") << " of " << count << " keys";
    }

    // The intro page after its fade-in: the game waits there for SPACE.
    void wait_for_intro() { wait_for_loads(101); }

    // The game's screen after the intro's two pages and the fade-in.
    void wait_for_game_screen() {
        wait_for_intro();
        send("space", 1);
        send("space", 1);
        wait_for_loads(303);
    }

    void key(const std::string& keys) { EXPECT_TRUE(zantik_.key(keys)) << keys; }

    // Sends keys and waits until the window has put lines more keys into
    // the queue.
    void send(const std::string& keys, size_t lines) {
        const size_t before = log_count("key");
        key(keys);
        wait_for_keys(before + lines);
    }

    // As send, once the game has read every key before it, so that the
    // queue has room: the keys test gives more keys than the queue holds,
    // and a busy game may read them late.
    void send_once_read(const std::string& keys, size_t lines) {
        ASSERT_TRUE(zantik_.wait_for_reads())
            << "before " << keys << " the game read " << log_count("read") << " bytes of "
            << log_count("key") << " keys";
        send(keys, lines);
    }

    // Pictures of the window until one shows what shown wants, or the wait
    // ends; the last one.
    template <typename wanted>
    rgb_picture capture_until(wanted shown) {
        rgb_picture picture;
        if (!zantik_.capture_until(picture, shown) && picture.width == 0)
            ADD_FAILURE() << "no picture of the window";
        return picture;
    }

    window_geometry geometry() {
        std::string out = output_of(x_tool + "xdotool getwindowgeometry --shell " + window_);
        window_geometry g;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("WIDTH=", 0) == 0)
                g.w = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0)
                g.h = std::atoi(line.c_str() + 7);
        }
        return g;
    }

    // Waits for the window to take a size; the last size seen.
    window_geometry wait_for_size(int w, int h) {
        window_geometry g;
        wait_until([&] {
            g = geometry();
            return g.w == w && g.h == h;
        });
        return g;
    }

    int wait_for_zantik() { return zantik_.wait_for_exit(); }

    x_session x_;
    zantik_window zantik_;
    std::string folder_;
    std::string log_path_;
    std::string window_;
};

void expect_picture_box(const rgb_picture& picture, const box& expected, const std::string& name) {
    box b = picture_box(picture);
    EXPECT_NEAR(b.x, expected.x, 2) << name;
    EXPECT_NEAR(b.y, expected.y, 2) << name;
    EXPECT_NEAR(b.w, expected.w, 2) << name;
    EXPECT_NEAR(b.h, expected.h, 2) << name;
}

TEST_P(window_test, shows_the_game_and_closing_the_window_ends_with_status_0) {
    wait_for_game_screen();
    // The well: screen columns 80..200, rows 10..195, at 3 x 3.6 window pixels each.
    auto lit_in_well = [](const rgb_picture& picture) {
        int lit = 0;
        for (int y = 36; y < 702; ++y) {
            for (int x = 240; x < 600; ++x)
                lit += picture.black(x, y) ? 0 : 1;
        }
        return lit;
    };
    rgb_picture picture = capture_until([&](const rgb_picture& p) {
        return p.width == 960 && p.height == 720 && lit_in_well(p) > 2000;
    });
    ASSERT_EQ(picture.width, 960);
    ASSERT_EQ(picture.height, 720);
    EXPECT_GT(lit_in_well(picture), 2000) << "the well area is black";
    key("alt+F4");  // openbox closes the window
    EXPECT_EQ(wait_for_zantik(), 0) << zantik_.output();
}

TEST_P(window_test, the_exit_command_ends_the_program_with_status_0) {
    wait_for_game_screen();
    EXPECT_EQ(run_command(x_tool + "xdotool type X"), 0);
    EXPECT_EQ(wait_for_zantik(), 0) << zantik_.output();
}

TEST_P(window_test, keys_reach_the_game_as_the_pc_keyboard_gives_them) {
    wait_for_intro();
    // Sent one by one, each once the game has read the ones before: the
    // queue holds 15 keys, and a busy game may read them late.
    send("a", 1);
    EXPECT_EQ(run_command(x_tool + "xdotool type --delay 30 '+Q'"), 0);
    wait_for_keys(3);
    for (const char* name : named_keys) {
        send_once_read(name, 1);
    }
    key("F11");  // fullscreen and back: no byte
    wait_for_size(1280, 1024);
    key("F11");
    wait_for_size(960, 720);
    key("alt+Return");
    wait_for_size(1280, 1024);
    key("alt+KP_Enter");
    wait_for_size(960, 720);
    key("F12");  // a screenshot: no byte
    // The keypad by its key code, so that Num Lock decides what it is.
    // numlockx returns once the server has the new lock; the key events
    // that follow carry it.
    send_once_read("83", 1);
    EXPECT_EQ(run_command(x_tool + "numlockx off"), 0);
    send_once_read("84 83 80", 2);
    EXPECT_EQ(run_command(x_tool + "numlockx on"), 0);
    send_once_read("80 91", 2);

    const std::vector<std::string> keys = zantik_.key_bytes();
    EXPECT_EQ(keys, pc_keyboard_bytes);
    EXPECT_TRUE(file_exists(folder_ + "/zantik-0001.png"));
}

// With Caps Lock on, x must not leave and t must end the game: the letters
// of play and of the prompts take their case from Shift. The name entry
// honours the lock, so the name is typed in capitals.
TEST_P(window_test, caps_lock_changes_no_command_but_capitalises_the_name) {
    wait_for_game_screen();
    // xdotool returns once the server has the lock; the key events that
    // follow carry it.
    key("Caps_Lock");
    // A drop scores; x, with the lock, is no exit; t ends the game; Space
    // leaves the game-over picture; the name; Enter; e ends. One at a time,
    // each once the one before is in the queue.
    for (const char* name : {"2", "x", "t", "space", "a", "b", "Return", "e"})
        send(name, 1);
    EXPECT_EQ(wait_for_zantik(), 0) << zantik_.output();
    std::vector<uint8_t> names = read_file(folder_ + "/topnames.top");
    ASSERT_GE(names.size(), 4u) << "no name was saved: x left the program";
    EXPECT_EQ(std::string(names.begin(), names.begin() + 4), "AB\r\n");
    std::vector<uint8_t> scores = read_file(folder_ + "/topscore.top");
    ASSERT_EQ(scores.size(), 20u);
    EXPECT_GT(scores[0] | (scores[1] << 8), 0);
}

TEST_P(window_test, f11_and_alt_enter_switch_fullscreen_and_back_keeping_4_to_3) {
    wait_for_intro();
    // Each key switches to fullscreen, then back to the window.
    struct switched {
        int w, h;
        box picture;
        const char* name;
    };
    const switched steps[] = {{1280, 1024, {0, 32, 1280, 960}, " fullscreen"},
                              {960, 720, {0, 0, 960, 720}, " back"}};
    for (const char* keys : {"F11", "alt+Return", "alt+KP_Enter"}) {
        for (const switched& step : steps) {
            key(keys);
            window_geometry size = wait_for_size(step.w, step.h);
            EXPECT_EQ(size.w, step.w) << keys;
            EXPECT_EQ(size.h, step.h) << keys;
            expect_picture_box(
                capture_until([&](const rgb_picture& p) { return near_box(p, step.picture); }),
                step.picture, std::string(keys) + step.name);
        }
    }
}

TEST_P(window_test, resizing_keeps_the_picture_4_to_3_with_black_bars) {
    wait_for_intro();
    struct resize_case {
        int w, h;
        box picture;
    };
    const std::vector<resize_case> cases = {
        {800, 400, {133, 0, 533, 400}},
        {600, 900, {0, 225, 600, 450}},
        {1000, 750, {0, 0, 1000, 750}},
    };
    for (const resize_case& c : cases) {
        EXPECT_EQ(run_command(x_tool + "xdotool windowsize " + window_ + " " + std::to_string(c.w) +
                              " " + std::to_string(c.h)),
                  0);
        window_geometry g = wait_for_size(c.w, c.h);
        ASSERT_EQ(g.w, c.w);
        ASSERT_EQ(g.h, c.h);
        rgb_picture picture =
            capture_until([&](const rgb_picture& p) { return near_box(p, c.picture); });
        expect_picture_box(picture, c.picture, std::to_string(c.w) + "x" + std::to_string(c.h));
    }
    // The desktop is told not to let it become smaller than 320 x 240.
    std::string hints = output_of(x_tool + "xprop -id " + window_ + " WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 320 by 240"), std::string::npos) << hints;
}

TEST_P(window_test, the_emblem_is_the_window_icon) {
    std::vector<uint8_t> picture = read_file(folder_ + "/pxqlogo.pic");
    ASSERT_GE(picture.size(), 1540u);
    int width = picture[1536] | (picture[1537] << 8);
    int height = picture[1538] | (picture[1539] << 8);
    // On a square as wide as the emblem's longer side, as the installed icons.
    const std::string side = std::to_string(std::max(width, height));
    std::string expected = "Icon (" + side + " x " + side + ")";
    // The window manager may show its own icon until the window's arrives.
    std::string icon;
    wait_until([&] {
        icon = output_of(x_tool + "xprop -id " + window_ + " _NET_WM_ICON | head -1");
        return icon.find(expected) != std::string::npos;
    });
    EXPECT_NE(icon.find(expected), std::string::npos) << icon;
}

TEST_P(window_test, f12_saves_the_screen_5_by_6_with_the_registers_as_palette) {
    wait_for_intro();
    // The intro ignores the letter after F12; once it is in the queue,
    // the window has written F12's shot.
    send("F12 a", 1);
    std::string first = folder_ + "/zantik-0001.png";
    rgb_picture shot;
    ASSERT_TRUE(read_png(first, shot));
    EXPECT_TRUE(shot.indexed);
    ASSERT_EQ(shot.width, 1600);
    ASSERT_EQ(shot.height, 1200);
    int lit = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint8_t* colour = shot.at(5 * x, 6 * y);
            for (int dy = 0; dy < 6; ++dy) {
                for (int dx = 0; dx < 5; ++dx) {
                    const uint8_t* p = shot.at(5 * x + dx, 6 * y + dy);
                    ASSERT_TRUE(p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2])
                        << "block " << x << "," << y << " is not one colour";
                }
            }
            lit += shot.black(5 * x, 6 * y) ? 0 : 1;
        }
    }
    EXPECT_GT(lit, 1000) << "the shot is black";
    // The screen pixels where the window differs from the shot.
    auto mismatches = [&](const rgb_picture& window) {
        return screen_mismatches(window, shot, 5, 6, 2);
    };
    rgb_picture window = capture_until([&](const rgb_picture& p) {
        return p.width == 960 && p.height == 720 && mismatches(p) == 0;
    });
    ASSERT_EQ(window.width, 960);
    ASSERT_EQ(window.height, 720);
    EXPECT_EQ(mismatches(window), 0) << "the shot differs from the window";

    // Scaled down, it is the headless runner's shot of the same moment: the
    // first intro page, faded in, waiting for SPACE.
    rgb_picture headless;
    ASSERT_TRUE(headless_intro(headless));
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            differing += std::memcmp(shot.at(5 * x, 6 * y), headless.at(x, y), 3) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "F12's shot differs from the headless shot";

    // The next shot takes the next number and leaves the first alone.
    std::vector<uint8_t> first_bytes = read_file(first);
    send("F12 a", 1);
    std::string second = folder_ + "/zantik-0002.png";
    EXPECT_TRUE(file_exists(second));
    EXPECT_EQ(read_file(first), first_bytes);
}

TEST_P(window_test, f12_tells_where_it_saved_on_standard_output_and_in_the_title_for_2_s) {
    wait_for_intro();
    const std::string path = folder_ + "/zantik-0001.png";
    const std::string line = "zantik: saved " + path;
    // xprop reports every change of the title as it happens, so that even
    // a busy machine sees the two seconds go by.
    const std::string spy_path = folder_ + "/titles.txt";
    struct spy_process {
        pid_t pid;
        ~spy_process() { end_process(pid); }
    } spy{spawn({"xprop", "-id", window_, "-spy", "_NET_WM_NAME"}, "", spy_path)};
    // The titles in the order they were set, a title set again once.
    auto titles = [&] {
        std::vector<std::string> seen;
        const std::vector<uint8_t> bytes = read_file(spy_path);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::string line;
        while (std::getline(in, line)) {
            const size_t open = line.find('"');
            if (open == std::string::npos || line.back() != '"')
                continue;
            std::string title = line.substr(open + 1, line.size() - open - 2);
            if (seen.empty() || seen.back() != title)
                seen.push_back(title);
        }
        return seen;
    };
    // xprop tells the title it finds first: then it is watching.
    wait_until([&] { return titles() == std::vector<std::string>{"zantik"}; });
    ASSERT_EQ(titles(), std::vector<std::string>{"zantik"});
    const auto pressed = steady::now();
    key("F12");
    // The path, then the game's name again, never before two seconds from
    // the key.
    const std::vector<std::string> wanted = {"zantik", line, "zantik"};
    wait_until([&] { return titles() == wanted; });
    const auto restored = steady::now();
    end_process(spy.pid);
    EXPECT_EQ(titles(), wanted);
    EXPECT_GE(restored - pressed, 2s);
    EXPECT_TRUE(file_exists(path));
    // One line on standard output: the window's output file holds both
    // streams, and nothing else was said.
    std::vector<uint8_t> output = read_file(folder_ + "/output.txt");
    EXPECT_EQ(std::string(output.begin(), output.end()), line + "\n");
}

// The frame's sizes, as openbox tells them (left, right, top, bottom).
std::vector<int> frame_extents(const std::string& window) {
    const std::string said =
        output_of(x_tool + "xprop -id " + window + " _NET_FRAME_EXTENTS | cut -d= -f2");
    std::vector<int> sizes;
    std::istringstream in(said);
    for (std::string number; std::getline(in, number, ',');)
        sizes.push_back(std::atoi(number.c_str()));
    return sizes;
}

// On a 1280 x 720 screen 960 x 720 does not fit under openbox's title bar:
// the first window is 640 x 480, its frame on the screen.
TEST(window, the_first_window_fits_a_small_screen_with_its_frame) {
    x_session x;
    x.screen = "1280x720x24";
    if (!window_session_started(x, zantik_binary))
        return;
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    zantik_window zantik;
    ASSERT_TRUE(zantik.start(zantik_binary, folder, folder + "/output.txt", folder + "/timing.log"))
        << zantik.problem;
    int x_at = 0, y_at = 0, w = 0, h = 0;
    std::vector<int> frame;
    const bool fits = wait_until([&] {
        const std::string said =
            output_of(x_tool + "xdotool getwindowgeometry --shell " + zantik.window);
        std::istringstream in(said);
        for (std::string line; std::getline(in, line);) {
            const int value = std::atoi(line.c_str() + line.find('=') + 1);
            if (line.rfind("X=", 0) == 0)
                x_at = value;
            if (line.rfind("Y=", 0) == 0)
                y_at = value;
            if (line.rfind("WIDTH=", 0) == 0)
                w = value;
            if (line.rfind("HEIGHT=", 0) == 0)
                h = value;
        }
        frame = frame_extents(zantik.window);
        return w == 640 && h == 480 && frame.size() == 4 && frame[2] > 0 && x_at - frame[0] >= 0 &&
               y_at - frame[2] >= 0 && x_at + w + frame[1] <= 1280 && y_at + h + frame[3] <= 720;
    });
    EXPECT_TRUE(fits) << "the window is " << w << "x" << h << " at " << x_at << "," << y_at
                      << " in a frame of " << frame.size() << " sizes, the top "
                      << (frame.size() == 4 ? frame[2] : -1);
    // The picture fills it.
    rgb_picture picture;
    EXPECT_TRUE(zantik.capture_until(picture, [](const rgb_picture& p) {
        return near_box(p, box{0, 0, 640, 480});
    })) << "the picture does not fill the window";
    end_process(zantik.pid);
}

TEST(window, without_a_desktop_it_says_so_in_one_line_and_ends_with_status_1) {
    if (access(zantik_binary.c_str(), X_OK) != 0)
        GTEST_SKIP() << "zantik was not built";
    std::string folder = make_scratch_folder();
    std::string command = "cd " + folder +
                          " && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:64999 "
                          "ASAN_OPTIONS=detect_leaks=0 " +
                          zantik_binary + " >out.txt 2>err.txt";
    int status = run_command(command);
    EXPECT_EQ(status, 1);
    std::ifstream in(folder + "/err.txt");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("zantik: cannot open a window", 0), 0u) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(drawing, window_test, ::testing::Values("", "opengl", "software"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "own_choice");
                         });

}  // namespace

// A save that fails is told in the title too, for five seconds: a window
// started from a menu has no standard error anyone reads.
TEST_P(window_test, a_failed_save_is_told_in_the_title) {
    wait_for_game_screen();
    // A folder where the names file should be: the save cannot replace it.
    std::filesystem::remove(folder_ + "/topnames.top");
    std::filesystem::create_directory(folder_ + "/topnames.top");
    const std::string spy_path = folder_ + "/titles.txt";
    struct spy_process {
        pid_t pid;
        ~spy_process() { end_process(pid); }
    } spy{spawn({"xprop", "-id", window_, "-spy", "_NET_WM_NAME"}, "", spy_path)};
    auto titles = [&] {
        const std::vector<uint8_t> bytes = read_file(spy_path);
        return std::string(bytes.begin(), bytes.end());
    };
    wait_until([&] { return titles().find("\"zantik\"") != std::string::npos; });
    for (const char* name : {"2", "t", "space", "a", "Return"})
        send(name, 1);
    const std::string wanted = "zantik: top ten not saved: ";
    EXPECT_TRUE(wait_until([&] { return titles().find(wanted) != std::string::npos; }))
        << "the title never said the save failed:\n"
        << titles();
    EXPECT_NE(titles().find("topnames.top: not a file"), std::string::npos) << titles();
    send("e", 1);
    wait_for_zantik();
    EXPECT_NE(zantik_.output().find(wanted), std::string::npos) << zantik_.output();
}
