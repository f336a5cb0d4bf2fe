// End-to-end tests of the real window: zantik runs under its own Xvfb
// (with openbox as the window manager) in a scratch folder with the game's
// art; xdotool types, ImageMagick's import takes pictures of the window.
// The window's timing log (ZANTIK_LATENCY_LOG) tells which bytes each key
// gave and how far the game's fades have got. Where Xvfb or the tools are
// missing, or the window was not built, the tests are skipped.
//
// Every step waits for what it needs (a line in the log, a size, a picture)
// up to wait_limit, which holds on a slow machine under heavy load; none
// waits a fixed time. Each test has an X server of its own on a display
// number Xvfb chooses (-displayfd), so tests and test runs side by side
// never share one; CTest runs them one at a time (RESOURCE_LOCK), so that
// they do not starve each other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
// Each X tool gets this long: one that never returns (import now and then
// never comes back from its grab of the server) is ended.
const std::string x_tool = "timeout -k 5 60 ";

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

// Asks first, so that an X server takes its socket and lock file away.
void end_process_politely(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (wait_for_exit(pid, 30s) >= 0)
        pid = -1;
    end_process(pid);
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
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "import", "numlockx", "timeout"}) {
            if (!have_program(tool))
                GTEST_SKIP() << tool << " is not installed";
        }
        if (!start_xvfb())
            GTEST_SKIP() << "Xvfb cannot start here";
        folder_ = make_scratch_folder();
        copy_game_art(folder_);
        start_desktop();
        if (HasFatalFailure())
            return;
        start_zantik();
    }

    void TearDown() override {
        end_process(zantik_);
        end_process(openbox_);
        end_process_politely(xvfb_);
    }

    // False when Xvfb ends without a display: it cannot run here. One that
    // is only slow fails the test.
    bool start_xvfb() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        std::string fd = std::to_string(fds[1]);
        xvfb_ = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                       "-noreset"},
                      "", "");
        close(fds[1]);
        std::string number;
        bool ended = false;
        const bool told = wait_until([&] {
            pollfd ready{fds[0], POLLIN, 0};
            while (!ended && poll(&ready, 1, 0) > 0) {
                char c;
                if (read(fds[0], &c, 1) != 1) {
                    ended = true;  // Xvfb closed the pipe: it is gone
                } else {
                    number += c;
                }
            }
            return ended || number.find('\n') != std::string::npos;
        });
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            if (!told)
                ADD_FAILURE() << "Xvfb gave no display number";
            return !told;
        }
        number.pop_back();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    void start_desktop() {
        // openbox claims the screen long before it handles windows: a
        // window mapped in between may never be shown, and SDL then waits
        // for it for ever. Its startup command runs once it is ready.
        const std::string ready = folder_ + "/openbox-ready";
        openbox_ = spawn({"openbox", "--startup", "touch " + ready}, "", "");
        ASSERT_TRUE(wait_until([&] { return file_exists(ready); })) << "openbox did not get ready";
        ASSERT_EQ(run_command(x_tool + "numlockx on"), 0);
    }

    bool zantik_running() {
        if (zantik_ <= 0)
            return false;
        int status = 0;
        if (waitpid(zantik_, &status, WNOHANG) != zantik_)
            return true;
        zantik_ = -1;
        return false;
    }

    std::string zantik_output() {
        std::vector<uint8_t> bytes = read_file(folder_ + "/output.txt");
        return std::string(bytes.begin(), bytes.end());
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
        // SDL may make the window anew for its renderer; the window that
        // showed the first frame is the one that stays.
        ASSERT_TRUE(wait_until([&] {
            return !log_lines("first_present").empty() || !zantik_running();
        })) << "no first frame";
        ASSERT_TRUE(zantik_running()) << "zantik ended at the start: " << zantik_output();
        // A search that meets a window as it goes away fails: it is asked
        // again, until exactly one window has the name.
        ASSERT_TRUE(wait_until([&] {
            window_ = output_of(x_tool + "xdotool search --name '^zantik$'");
            return !window_.empty() && window_.find('\n') == std::string::npos;
        })) << "no one window named zantik: "
            << window_;
        // The keys xdotool sends go to the window that has the focus.
        ASSERT_TRUE(wait_until([&] {
            if (output_of(x_tool + "xdotool getwindowfocus") == window_)
                return true;
            run_command(x_tool + "xdotool windowactivate --sync " + window_ + " >/dev/null 2>&1");
            return false;
        })) << "the window never got the keyboard";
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

    size_t log_count(const std::string& kind) { return log_lines(kind).size(); }

    // Waits until the game has loaded the colour registers count times in
    // all (a fade is 101 loads).
    void wait_for_loads(size_t count) {
        ASSERT_TRUE(wait_until([&] { return log_count("load") >= count; }))
            << "the game did not get that far: " << log_count("load") << " of " << count
            << " loads";
    }

    // Waits until the window has put count keys into the game's queue in
    // all.
    void wait_for_keys(size_t count) {
        ASSERT_TRUE(wait_until([&] { return log_count("key") >= count; }))
            << "the window took " << log_count("key") << " of " << count << " keys";
    }

    // The intro page after its fade-in: the game waits there for SPACE.
    void wait_for_intro() { wait_for_loads(101); }

    // The game's screen after the intro's two pages and the fade-in.
    void wait_for_game_screen() {
        wait_for_intro();
        key("space");
        wait_for_keys(1);
        key("space");
        wait_for_loads(303);
    }

    void key(const std::string& keys) {
        EXPECT_EQ(run_command(x_tool + "xdotool key --delay 30 " + keys), 0) << keys;
    }

    // Sends keys and waits until the window has put lines more keys into
    // the queue. The window handles keys in order: every key sent before
    // has then been handled too.
    void send(const std::string& keys, size_t lines) {
        size_t before = log_count("key");
        key(keys);
        wait_for_keys(before + lines);
    }

    // A picture of the window; an import that fails or never returns is
    // tried again.
    rgb_picture capture() {
        std::string path = folder_ + "/capture.png";
        rgb_picture picture;
        bool taken = wait_until([&] {
            std::remove(path.c_str());
            run_command(x_tool + "import -window " + window_ + " " + path + " >/dev/null 2>&1");
            return read_png(path, picture);
        });
        if (!taken)
            ADD_FAILURE() << "no picture of the window";
        return picture;
    }

    // Pictures of the window until one shows what shown wants, or the wait
    // ends; the last one. The window presents at its own pace: a picture
    // may come before the frame the test waits for.
    template <typename wanted>
    rgb_picture capture_until(wanted shown) {
        rgb_picture picture;
        wait_until([&] {
            picture = capture();
            return picture.width > 0 && shown(picture);
        });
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

    int wait_for_zantik() {
        int status = wait_for_exit(zantik_, wait_limit);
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

bool near_box(const rgb_picture& picture, const box& expected) {
    box b = picture_box(picture);
    return std::abs(b.x - expected.x) <= 2 && std::abs(b.y - expected.y) <= 2 &&
           std::abs(b.w - expected.w) <= 2 && std::abs(b.h - expected.h) <= 2;
}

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
    EXPECT_EQ(wait_for_zantik(), 0);
}

TEST_P(window_test, the_exit_command_ends_the_program_with_status_0) {
    wait_for_game_screen();
    EXPECT_EQ(run_command(x_tool + "xdotool type X"), 0);
    EXPECT_EQ(wait_for_zantik(), 0);
}

TEST_P(window_test, keys_reach_the_game_as_the_pc_keyboard_gives_them) {
    wait_for_intro();
    // Sent one by one, each once the one before is in the queue: the
    // queue holds 15 keys, and a busy game may read them late.
    send("a", 1);
    EXPECT_EQ(run_command(x_tool + "xdotool type --delay 30 '+Q'"), 0);
    wait_for_keys(3);
    for (const char* name :
         {"Return", "KP_Enter", "BackSpace", "Tab", "Escape", "Up", "Down", "Left", "Right", "Home",
          "End", "Prior", "Next", "Insert", "Delete", "F1", "F10"}) {
        send(name, 1);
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
    send("83", 1);
    EXPECT_EQ(run_command(x_tool + "numlockx off"), 0);
    send("84 83 80", 2);
    EXPECT_EQ(run_command(x_tool + "numlockx on"), 0);
    send("80 91", 2);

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
        const box full_picture{0, 32, 1280, 960};
        const box back_picture{0, 0, 960, 720};
        key(keys);
        window_geometry full = wait_for_size(1280, 1024);
        EXPECT_EQ(full.w, 1280) << keys;
        EXPECT_EQ(full.h, 1024) << keys;
        expect_picture_box(
            capture_until([&](const rgb_picture& p) { return near_box(p, full_picture); }),
            full_picture, std::string(keys) + " fullscreen");
        key(keys);
        window_geometry back = wait_for_size(960, 720);
        EXPECT_EQ(back.w, 960) << keys;
        EXPECT_EQ(back.h, 720) << keys;
        expect_picture_box(
            capture_until([&](const rgb_picture& p) { return near_box(p, back_picture); }),
            back_picture, std::string(keys) + " back");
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
    std::string expected = "Icon (" + std::to_string(width) + " x " + std::to_string(height) + ")";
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
        int count = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const uint8_t* colour = shot.at(5 * x, 6 * y);
                // The window shows screen pixel (x, y) around (3x + 1.5, 3.6y + 1.8).
                const uint8_t* shown = window.at(3 * x + 1, (36 * y + 18) / 10);
                if (std::abs(shown[0] - colour[0]) > 2 || std::abs(shown[1] - colour[1]) > 2 ||
                    std::abs(shown[2] - colour[2]) > 2) {
                    ++count;
                }
            }
        }
        return count;
    };
    rgb_picture window = capture_until([&](const rgb_picture& p) {
        return p.width == 960 && p.height == 720 && mismatches(p) == 0;
    });
    ASSERT_EQ(window.width, 960);
    ASSERT_EQ(window.height, 720);
    EXPECT_EQ(mismatches(window), 0) << "the shot differs from the window";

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
    send("F12 a", 1);
    std::string second = folder_ + "/zantik-0002.png";
    EXPECT_TRUE(file_exists(second));
    EXPECT_EQ(read_file(first), first_bytes);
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
