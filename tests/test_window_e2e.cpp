// End-to-end tests of the real window: zantik runs under its own Xvfb
// (with openbox as the window manager) in a scratch folder with the game's
// art; xdotool types, ImageMagick's import takes pictures of the window.
// The window's timing log (ZANTIK_LATENCY_LOG) tells which bytes each key
// gave and how far the game's fades have got. Where Xvfb or the tools are
// missing, or the window was not built, the tests are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

const std::string zantik_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";

bool have_program(const char* name) {
    return run_command(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Starts a program in folder with stdout and stderr into output (or
// nowhere). It inherits the test's open descriptors.
pid_t spawn(const std::vector<std::string>& args, const std::string& folder,
            const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const char* out_path = output.empty() ? "/dev/null" : output.c_str();
    pid_t pid = fork();
    if (pid == 0) {
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        int fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        int null_in = open("/dev/null", O_RDONLY);
        if (null_in >= 0)
            dup2(null_in, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The exit status, or -1 when the program is still running at the end.
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = steady::now() + limit;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (steady::now() > deadline)
            return -1;
        std::this_thread::sleep_for(20ms);
    }
}

void end_process(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

struct rgb_picture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    bool black(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] < 8 && p[1] < 8 && p[2] < 8;
    }
};

bool read_png(const std::string& path, rgb_picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    picture.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    return true;
}

struct box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The smallest box holding every pixel that is not black: the picture,
// whose border is never black, without the bars around it.
box picture_box(const rgb_picture& picture) {
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.black(x, y))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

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
        if (access(zantik_binary.c_str(), X_OK) != 0)
            GTEST_SKIP() << "zantik was not built";
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "import", "numlockx"}) {
            if (!have_program(tool))
                GTEST_SKIP() << tool << " is not installed";
        }
        if (!start_x())
            GTEST_SKIP() << "Xvfb cannot start here";
        folder_ = make_scratch_folder();
        copy_game_art(folder_);
        start_zantik();
    }

    void TearDown() override {
        end_process(zantik_);
        end_process(openbox_);
        end_process(xvfb_);
    }

    bool start_x() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        std::string fd = std::to_string(fds[1]);
        xvfb_ = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                       "-noreset"},
                      "", "");
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        auto deadline = steady::now() + 10s;
        while (steady::now() < deadline && number.find('\n') == std::string::npos) {
            if (poll(&wait, 1, 100) > 0) {
                char c;
                if (read(fds[0], &c, 1) != 1)
                    break;
                number += c;
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return false;
        number.pop_back();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        openbox_ = spawn({"openbox"}, "", "");
        // openbox is up once it has claimed the screen.
        for (int i = 0; i < 100; ++i) {
            if (output_of("timeout -k 2 20 xprop -root _NET_SUPPORTING_WM_CHECK")
                    .find("window id") != std::string::npos) {
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
        run_command("timeout -k 2 20 numlockx on");
        return true;
    }

    void start_zantik() {
        log_path_ = folder_ + "/timing.log";
        setenv("ZANTIK_LATENCY_LOG", log_path_.c_str(), 1);
        // Libraries of the desktop keep memory to the end; that is theirs.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (*GetParam() != '\0') {
            setenv("SDL_RENDER_DRIVER", GetParam(), 1);
        } else {
            unsetenv("SDL_RENDER_DRIVER");
        }
        zantik_ = spawn({zantik_binary}, folder_, folder_ + "/output.txt");
        window_ = output_of("timeout 10 xdotool search --sync --name '^zantik$' | head -1");
        ASSERT_FALSE(window_.empty()) << "no window appeared";
        run_command("timeout -k 2 20 xdotool windowactivate --sync " + window_ +
                    " >/dev/null 2>&1");
    }

    std::vector<std::string> log_lines(const std::string& kind) {
        std::ifstream in(log_path_);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(kind + " ", 0) == 0)
                lines.push_back(line.substr(kind.size() + 1));
        }
        return lines;
    }

    // Waits until the game has loaded the colour registers count times in
    // all (a fade is 101 loads) and the window has presented after that.
    void wait_for_loads(size_t count) {
        auto deadline = steady::now() + 20s;
        while (steady::now() < deadline && log_lines("load").size() < count) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_GE(log_lines("load").size(), count) << "the game did not get that far";
        std::this_thread::sleep_for(200ms);
    }

    // The intro page after its fade-in: the game waits there for SPACE.
    void wait_for_intro() { wait_for_loads(101); }

    // The game's screen after the intro's two pages and the fade-in.
    void wait_for_game_screen() {
        wait_for_intro();
        key("space");
        std::this_thread::sleep_for(300ms);
        key("space");
        wait_for_loads(303);
    }

    void key(const std::string& keys) {
        run_command("timeout -k 2 20 xdotool key --delay 30 " + keys);
    }

    rgb_picture capture() {
        // import now and then never returns from its grab of the server:
        // give each try a time limit and try again.
        std::string path = folder_ + "/capture.png";
        rgb_picture picture;
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::remove(path.c_str());
            run_command("timeout -k 2 15 import -window " + window_ + " " + path +
                        " >/dev/null 2>&1");
            if (read_png(path, picture)) {
                return picture;
            }
        }
        ADD_FAILURE() << "no picture of the window";
        return picture;
    }

    window_geometry geometry() {
        std::string out = output_of("timeout -k 2 20 xdotool getwindowgeometry --shell " + window_);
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
        for (int i = 0; i < 60; ++i) {
            g = geometry();
            if (g.w == w && g.h == h)
                break;
            std::this_thread::sleep_for(50ms);
        }
        std::this_thread::sleep_for(250ms);  // and a present at that size
        return g;
    }

    // Waits until a frame has shown what the keys changed: one "latency"
    // line per key that changed the screen.
    void type_and_wait(const std::string& text, size_t changing_keys) {
        const size_t before = log_lines("latency").size();
        run_command("timeout -k 2 20 xdotool type --delay 30 '" + text + "'");
        auto deadline = steady::now() + 20s;
        while (steady::now() < deadline && log_lines("latency").size() < before + changing_keys) {
            std::this_thread::sleep_for(25ms);
        }
        ASSERT_GE(log_lines("latency").size(), before + changing_keys) << "no change shown";
    }

    // A new X server, window manager and game, as SetUp made them.
    void start_again() {
        end_process(zantik_);
        end_process(openbox_);
        end_process(xvfb_);
        ASSERT_TRUE(start_x());
        folder_ = make_scratch_folder();
        copy_game_art(folder_);
        start_zantik();
    }

    // The game waiting for a key at one of its waits.
    void reach(const std::string& moment) {
        if (moment == "intro") {
            wait_for_intro();
            return;
        }
        wait_for_game_screen();
        if (moment == "pause") {
            type_and_wait("p", 1);
        } else if (moment == "game over" || moment == "top-ten prompt") {
            type_and_wait("t", 1);
            if (moment == "top-ten prompt") {
                key("space");
                wait_for_loads(505);  // faded out, the top ten faded in
            }
        } else {
            FAIL() << "no such moment: " << moment;
        }
    }

    std::vector<std::string> output_lines() {
        std::ifstream in(folder_ + "/output.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    int wait_for_zantik(std::chrono::milliseconds limit) {
        int status = wait_for_exit(zantik_, limit);
        if (status >= 0)
            zantik_ = -1;
        return status;
    }

    std::string folder_;
    std::string log_path_;
    std::string window_;
    pid_t xvfb_ = -1;
    pid_t openbox_ = -1;
    pid_t zantik_ = -1;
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
    rgb_picture picture = capture();
    ASSERT_EQ(picture.width, 960);
    ASSERT_EQ(picture.height, 720);
    // The well: screen columns 80..200, rows 10..195, at 3 x 3.6 window pixels each.
    int lit = 0;
    for (int y = 36; y < 702; ++y) {
        for (int x = 240; x < 600; ++x)
            lit += picture.black(x, y) ? 0 : 1;
    }
    EXPECT_GT(lit, 2000) << "the well area is black";
    key("alt+F4");  // openbox closes the window
    EXPECT_EQ(wait_for_zantik(3000ms), 0);
}

TEST_P(window_test, the_exit_command_ends_the_program_with_status_0) {
    wait_for_game_screen();
    run_command("timeout -k 2 20 xdotool type X");
    EXPECT_EQ(wait_for_zantik(5000ms), 0);
}

TEST_P(window_test, keys_reach_the_game_as_the_pc_keyboard_gives_them) {
    wait_for_intro();
    // Sent one by one: each waits until the window has taken it.
    auto send = [&](const std::string& keys) {
        size_t before = log_lines("key").size();
        key(keys);
        for (int i = 0; i < 20 && log_lines("key").size() == before; ++i) {
            std::this_thread::sleep_for(25ms);
        }
    };
    send("a");
    run_command("timeout -k 2 20 xdotool type --delay 30 '+Q'");
    send(
        "Return KP_Enter BackSpace Tab Escape Up Down Left Right Home End Prior Next Insert "
        "Delete F1 F10");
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
    send("83");
    run_command("timeout -k 2 20 numlockx off");
    std::this_thread::sleep_for(100ms);
    send("84 83 80");
    run_command("timeout -k 2 20 numlockx on");
    std::this_thread::sleep_for(100ms);
    send("80 91");
    std::this_thread::sleep_for(300ms);

    std::vector<std::string> keys;
    for (const std::string& line : log_lines("key")) {
        std::istringstream in(line);
        long long time = 0;
        long long changes = 0;
        in >> time >> changes;
        std::string bytes;
        std::getline(in, bytes);
        keys.push_back(bytes.empty() ? bytes : bytes.substr(1));
    }
    const std::vector<std::string> expected = {
        "97",   "43",   "81",   "13",   "13",   "8",    "9",    "27",   "0 72", "0 80",
        "0 75", "0 77", "0 71", "0 79", "0 73", "0 81", "0 82", "0 83", "0 59", "0 68",
        "52",            // KP_4, Num Lock on
        "0 75", "0 72",  // KP_5 gives nothing; KP_4 and KP_8 with Num Lock off
        "56",   "46",    // KP_8 and KP_. with Num Lock on
    };
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(file_exists(folder_ + "/zantik-0001.png"));
}

TEST_P(window_test, f11_and_alt_enter_switch_fullscreen_and_back_keeping_4_to_3) {
    wait_for_intro();
    for (const char* keys : {"F11", "alt+Return", "alt+KP_Enter"}) {
        key(keys);
        window_geometry full = wait_for_size(1280, 1024);
        EXPECT_EQ(full.w, 1280) << keys;
        EXPECT_EQ(full.h, 1024) << keys;
        expect_picture_box(capture(), {0, 32, 1280, 960}, std::string(keys) + " fullscreen");
        key(keys);
        window_geometry back = wait_for_size(960, 720);
        EXPECT_EQ(back.w, 960) << keys;
        EXPECT_EQ(back.h, 720) << keys;
        expect_picture_box(capture(), {0, 0, 960, 720}, std::string(keys) + " back");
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
        run_command("timeout -k 2 20 xdotool windowsize " + window_ + " " + std::to_string(c.w) +
                    " " + std::to_string(c.h));
        window_geometry g = wait_for_size(c.w, c.h);
        ASSERT_EQ(g.w, c.w);
        ASSERT_EQ(g.h, c.h);
        rgb_picture picture = capture();
        expect_picture_box(picture, c.picture, std::to_string(c.w) + "x" + std::to_string(c.h));
    }
    // The desktop is told not to let it become smaller than 320 x 240.
    std::string hints = output_of("timeout -k 2 20 xprop -id " + window_ + " WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 320 by 240"), std::string::npos) << hints;
}

TEST_P(window_test, the_emblem_is_the_window_icon) {
    std::vector<uint8_t> picture = read_file(folder_ + "/pxqlogo.pic");
    ASSERT_GE(picture.size(), 1540u);
    int width = picture[1536] | (picture[1537] << 8);
    int height = picture[1538] | (picture[1539] << 8);
    std::string expected = "Icon (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    // The window manager may show its own icon until the window's arrives.
    std::string icon;
    for (int i = 0; i < 40 && icon.find(expected) == std::string::npos; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(50ms);
        icon = output_of("timeout -k 2 20 xprop -id " + window_ + " _NET_WM_ICON | head -1");
    }
    EXPECT_NE(icon.find(expected), std::string::npos) << icon;
}

TEST_P(window_test, f12_saves_the_screen_5_by_6_with_the_registers_as_palette) {
    wait_for_intro();
    rgb_picture window = capture();
    ASSERT_EQ(window.width, 960);
    ASSERT_EQ(window.height, 720);
    key("F12");
    std::string first = folder_ + "/zantik-0001.png";
    for (int i = 0; i < 40 && !file_exists(first); ++i)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(200ms);
    rgb_picture shot;
    ASSERT_TRUE(read_png(first, shot));
    EXPECT_TRUE(shot.indexed);
    ASSERT_EQ(shot.width, 1600);
    ASSERT_EQ(shot.height, 1200);
    int mismatches = 0;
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
            // The window shows screen pixel (x, y) around (3x + 1.5, 3.6y + 1.8).
            const uint8_t* shown = window.at(3 * x + 1, (36 * y + 18) / 10);
            if (std::abs(shown[0] - colour[0]) > 2 || std::abs(shown[1] - colour[1]) > 2 ||
                std::abs(shown[2] - colour[2]) > 2) {
                ++mismatches;
            }
            lit += shot.black(5 * x, 6 * y) ? 0 : 1;
        }
    }
    EXPECT_GT(lit, 1000) << "the shot is black";
    EXPECT_EQ(mismatches, 0) << "the shot differs from the window";

    // Scaled down, it is the headless runner's shot of the same moment: the
    // first intro page, faded in, waiting for SPACE.
    const std::string headless_folder = make_scratch_folder();
    copy_game_art(headless_folder);
    write_file(headless_folder + "/keys.txt", {'<', 's', 'h', 'o', 't', ' ', 'i', '>'});
    ASSERT_EQ(run_command(std::string(ZANTIK_BINARY_DIR) + "/zantik-headless --dir " +
                          headless_folder + " --keys " + headless_folder + "/keys.txt --shots " +
                          headless_folder + " >/dev/null 2>&1"),
              3);
    rgb_picture headless;
    ASSERT_TRUE(read_png(headless_folder + "/i.png", headless));
    ASSERT_EQ(headless.width, 320);
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            differing += std::memcmp(shot.at(5 * x, 6 * y), headless.at(x, y), 3) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "F12's shot differs from the headless shot";

    // The next shot takes the next number and leaves the first alone.
    std::vector<uint8_t> first_bytes = read_file(first);
    key("F12");
    std::string second = folder_ + "/zantik-0002.png";
    for (int i = 0; i < 40 && !file_exists(second); ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(file_exists(second));
    EXPECT_EQ(read_file(first), first_bytes);
}

// ---- a display that goes away, and the signals that end a program ------------------

const std::vector<std::string> display_lost_line = {"zantik: the display was lost; the game ends"};

TEST_P(window_test, a_lost_display_ends_the_window_within_2_s_with_one_line) {
    struct lost_case {
        const char* moment;
        bool server_ends;  // else the window's connection is cut (xdotool windowkill)
    };
    const lost_case cases[] = {
        {"intro", true}, {"pause", false}, {"game over", true}, {"top-ten prompt", false}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.moment) + (c.server_ends ? ", the X server ends" : ", killed"));
        if (!first)
            start_again();
        first = false;
        reach(c.moment);
        if (c.server_ends) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
        } else {
            run_command("timeout -k 2 20 xdotool windowkill " + window_);
        }
        EXPECT_EQ(wait_for_zantik(2000ms), 1) << "not ended within 2 s, or not with 1";
        EXPECT_EQ(output_lines(), display_lost_line);
    }
}

// The save waits for the folder's lock, held here; meanwhile the X server
// ends, or SIGTERM comes. The window finishes the save as soon as the lock
// is free, then ends.
TEST_P(window_test, an_end_during_a_save_comes_after_the_save) {
    struct end_case {
        const char* what;
        bool display_lost;  // else SIGTERM
        int status;
    };
    const end_case cases[] = {{"the X server ends", true, 1}, {"SIGTERM", false, 0}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first)
            start_again();
        first = false;
        wait_for_game_screen();
        type_and_wait("2t", 1);  // a drop for points, then the game's end
        key("space");
        wait_for_loads(505);  // the congratulations faded in
        char real_folder[PATH_MAX];
        ASSERT_NE(realpath(folder_.c_str(), real_folder), nullptr);
        const int lock = open(real_folder, O_RDONLY | O_DIRECTORY);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
        run_command("timeout -k 2 20 xdotool type --delay 30 ZED");
        key("Return");
        // The save has begun once the game holds the folder open to lock it.
        auto holds_folder = [&] {
            const std::string fds = "/proc/" + std::to_string(zantik_) + "/fd";
            for (const auto& name : folder_listing(fds)) {
                char target[PATH_MAX] = {};
                if (readlink((fds + "/" + name).c_str(), target, sizeof target - 1) > 0 &&
                    std::strcmp(target, real_folder) == 0) {
                    return true;
                }
            }
            return false;
        };
        auto deadline = steady::now() + 4s;
        while (steady::now() < deadline && !holds_folder())
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(holds_folder()) << "the save did not begin";
        if (c.display_lost) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
            deadline = steady::now() + 4s;
            while (steady::now() < deadline && output_lines().empty())
                std::this_thread::sleep_for(10ms);
        } else {
            kill(zantik_, SIGTERM);
        }
        // The other copy's save goes on a while: longer than the window
        // once waited for its game before it left.
        std::this_thread::sleep_for(1500ms);
        close(lock);
        EXPECT_EQ(wait_for_zantik(2000ms), c.status);
        EXPECT_EQ(output_lines(), c.display_lost ? display_lost_line : std::vector<std::string>{});
        const std::vector<uint8_t> names = read_file(folder_ + "/topnames.top");
        EXPECT_EQ(std::string(names.begin(), names.begin() + std::min<size_t>(5, names.size())),
                  "ZED\r\n")
            << "the save was not finished";
        EXPECT_EQ(read_file(folder_ + "/topscore.top").size(), 20u);
    }
}

TEST_P(window_test, sigterm_or_sigint_while_the_game_waits_ends_it_with_status_0) {
    struct signal_case {
        const char* moment;
        int signal;
    };
    const signal_case cases[] = {{"intro", SIGTERM}, {"pause", SIGINT}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.moment) + ", signal " + std::to_string(c.signal));
        if (!first)
            start_again();
        first = false;
        reach(c.moment);
        kill(zantik_, c.signal);
        EXPECT_EQ(wait_for_zantik(2000ms), 0);
        EXPECT_EQ(output_lines(), std::vector<std::string>{});
    }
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
