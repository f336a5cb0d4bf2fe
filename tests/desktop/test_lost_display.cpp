// How the window ends when it is not asked through the game: its display
// goes away (the X server ends, or the window's connection is cut from
// outside), or SIGTERM or SIGINT comes, while the game waits for a key or
// while it saves the top ten. zantik runs under its own Xvfb (x_session.h)
// in a scratch folder with the game's art. Where Xvfb or the tools are
// missing, or the window was not built, the tests are skipped.
//
// Every wait here is for something to happen, with a deadline that holds
// on a busy machine. Two times are checked, each from the moment the test
// cuts the display (for an X server that ends: the moment it closes its
// clients' connections) or sends the signal to the moment it sees the
// program gone: a lost display's end within 2 s, a signal's within 5 s (the
// window's own limit for a game that does not stop is 10 s). On neither
// path does the program sleep for a fixed time: a lost display's end takes
// tens of milliseconds, under 200 ms even with every core busy. The test
// watches for the end 20 s, so that a program that does not end fails in
// that time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "test_support.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

const std::string zantik_binary = std::string(ZANTIK_BINARY_DIR) + "/zantik";

const std::vector<std::string> display_lost_line = {"zantik: the display was lost; the game ends"};

// How long a lost display may take to end the window, in milliseconds.
constexpr long long lost_display_limit_ms = 2000;
// How long the test watches for the end before it gives up: past the
// window's own 10 s limits for a game that does not stop, so that a run
// that fell back on them shows its time.
constexpr auto end_watch = 20s;
// A signal ends the program well before the window would give up on a game
// that does not stop (10 s, also with status 0), in milliseconds.
constexpr long long signal_limit_ms = 5000;

long long milliseconds(steady::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The renderers, as in test_window_e2e: the window's own choice and SDL's.
const std::string renderers[] = {"", "opengl", "software"};

std::string renderer_name(const std::string& renderer) {
    return !renderer.empty() ? renderer : "own_choice";
}

// A test name from words: their letters and digits, "_" between.
std::string name_of(const std::string& words) {
    std::string name;
    for (char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name;
}

// A window on a new X session, brought to one of the game's waits.
class window_session {
  protected:
    // The game's window on the session, drawn by renderer ("": its own
    // choice); false when no window appeared.
    bool start_window(const std::string& renderer) {
        folder_ = make_scratch_folder();
        copy_game_art(folder_);
        use_renderer(renderer);
        return zantik_.start(zantik_binary, folder_, folder_ + "/output.txt",
                             folder_ + "/timing.log");
    }

    // The window's log, one kind of line.
    size_t count(const std::string& kind) const { return zantik_.log_lines(kind).size(); }

    // Waits until the game has loaded the colour registers count times in
    // all (a fade is 101 loads) and a frame was presented after the last.
    // By the lines' times, not their order: the game thread stamps a load
    // before it writes its line, and the presenter may write a frame in
    // between ("present TIME CHANGES DRAW_US", TIME the end of the
    // drawing). A frame that ends after the stamp counts even when its
    // drawing began before it: the game changes the registers before it
    // stamps them, so that frame may be the one that shows them, and the
    // presenter draws no other while nothing changes.
    void wait_for_loads(size_t wanted) {
        auto shown = [&] {
            std::ifstream in(zantik_.log_path);
            size_t loads = 0;
            long long last_load = -1;
            long long last_present = -1;  // when the latest frame was done
            for (std::string line; std::getline(in, line);) {
                std::istringstream fields(line);
                std::string kind;
                long long time = 0;
                fields >> kind >> time;
                if (kind == "load") {
                    ++loads;
                    last_load = std::max(last_load, time);
                } else if (kind == "present") {
                    last_present = std::max(last_present, time);
                }
            }
            return loads >= wanted && last_present > last_load;
        };
        ASSERT_TRUE(wait_until(shown)) << "the game did not get to " << wanted << " loads";
    }

    // Sends keys and waits until the window has taken each of them (one
    // "key" line a key) and a frame has shown what they changed (one
    // "latency" line per key that changed the screen). A loaded X server
    // can lose what xdotool sent before the window sees it: keys that the
    // window never logged are sent again, a few times. A key taken whose
    // change is never shown fails, naming which wait ran out.
    void key_and_wait(const std::string& keys, size_t changing_keys) {
        const size_t before = count("latency");
        const size_t keys_before = count("key");
        std::istringstream words(keys);
        const size_t sent = std::distance(std::istream_iterator<std::string>(words),
                                          std::istream_iterator<std::string>());
        const auto taken = [&] { return count("key") >= keys_before + sent; };
        bool window_took_them = false;
        for (int attempt = 0; attempt < 4 && !window_took_them; ++attempt) {
            if (count("key") == keys_before) {  // none taken: none is sent twice
                ASSERT_TRUE(zantik_.key(keys)) << "xdotool could not send " << keys;
            }
            window_took_them = wait_until(taken, std::chrono::seconds(45));
        }
        ASSERT_TRUE(window_took_them)
            << "the window never took " << keys << " (" << count("key") - keys_before << " of "
            << sent << " key lines)";
        ASSERT_TRUE(wait_until([&] { return count("latency") >= before + changing_keys; }))
            << "the window took " << keys << ", but no frame showed a change after it";
    }

    // The game's screen: the intro's two pages, then the game fades in.
    void wait_for_game_screen() {
        wait_for_loads(101);
        key_and_wait("space", 1);
        key_and_wait("space", 1);
        wait_for_loads(303);
    }

    // The game waiting for a key at one of its waits.
    void reach(const std::string& moment) {
        if (moment == "intro") {
            wait_for_loads(101);
            return;
        }
        wait_for_game_screen();
        if (moment == "pause") {
            key_and_wait("p", 1);
        } else if (moment == "game over" || moment == "top-ten prompt") {
            key_and_wait("t", 1);
            if (moment == "top-ten prompt") {
                zantik_.key("space");
                wait_for_loads(505);  // faded out, the top ten faded in
            }
        } else {
            FAIL() << "no such moment: " << moment;
        }
    }

    // Ends the X server, or cuts the window's connection; the moment the
    // display went away. The server, once it takes the SIGTERM, closes
    // every client's connection at once: that moment is when a connection
    // of the test's own ends, and what Xvfb does before and after it is
    // not the window's time. Where no such connection could be made, or it
    // outlasts the watch, the moment of the SIGTERM.
    steady::time_point lose_the_display(bool server_ends) {
        const auto start = steady::now();
        if (!server_ends) {
            steady::time_point killed;
            if (zantik_.cut_connection(killed))
                return killed;
            run_command("timeout -k 2 20 xdotool windowkill " + zantik_.window);
            return start;
        }
        const int own = connect_to_the_server();
        kill(x_.xvfb, SIGTERM);
        if (own < 0)
            return start;
        // What is left of the server's answer to the setup is read on
        // the way; the end of the connection is a read of nothing.
        const auto watch_ends = start + end_watch;
        bool closed = false;
        while (!closed && steady::now() < watch_ends) {
            pollfd ended{own, POLLIN, 0};
            char buffer[4096];
            closed = poll(&ended, 1, 100) == 1 && read(own, buffer, sizeof buffer) <= 0;
        }
        const auto dropped = steady::now();
        close(own);
        return closed ? dropped : start;
    }

    // A client connection to the session's X server, set up as X's
    // protocol has it (version 11.0, no authorisation); -1 when the server
    // does not take it.
    static int connect_to_the_server() {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] != ':')
            return -1;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d",
                      std::atoi(display + 1));
        const int own = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (own < 0)
            return -1;
        const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        unsigned char answer = 0;
        pollfd reply{own, POLLIN, 0};
        const bool taken =
            connect(own, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            write(own, setup, sizeof setup) == static_cast<ssize_t>(sizeof setup) &&
            poll(&reply, 1, static_cast<int>(milliseconds(end_watch))) == 1 &&
            read(own, &answer, 1) == 1 && answer == 1;
        if (!taken) {
            close(own);
            return -1;
        }
        return own;
    }

    // Whether the program has not ended; it is left to be waited for.
    bool running() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(zantik_.pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
                   0 &&
               info.si_pid == 0;
    }

    std::vector<std::string> output_lines() const {
        std::ifstream in(folder_ + "/output.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    x_session x_;
    zantik_window zantik_;  // ended before the session
    std::string folder_;
};

bool tools_missing(std::string& why) {
    if (access(zantik_binary.c_str(), X_OK) != 0) {
        why = "zantik was not built";
        return true;
    }
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "numlockx"}) {
        if (!have_program(tool)) {
            why = std::string(tool) + " is not installed";
            return true;
        }
    }
    return false;
}

// A test of one renderer and one case of a table.
template <typename the_case>
class ending_test : public window_session,
                    public ::testing::TestWithParam<std::tuple<std::string, the_case>> {
  protected:
    void SetUp() override {
        std::string why;
        if (tools_missing(why))
            GTEST_SKIP() << why;
        const x_start started = x_.start();
        if (started == x_start::cannot_run)
            GTEST_SKIP() << "Xvfb cannot start here: " << x_.problem;
        ASSERT_TRUE(started == x_start::ready) << x_.problem;
        ASSERT_TRUE(start_window(std::get<0>(this->GetParam()))) << "no window appeared";
    }
    const the_case& the() const { return std::get<1>(this->GetParam()); }
};

template <typename the_case>
std::string test_name(const ::testing::TestParamInfo<std::tuple<std::string, the_case>>& info) {
    return renderer_name(std::get<0>(info.param)) + "_" + name_of(std::get<1>(info.param).name);
}

// ---- a display that goes away while the game waits for a key ----------------------

struct lost_case {
    const char* name;
    const char* moment;
    bool server_ends;  // else the window's connection is cut (xdotool windowkill)
};

const lost_case lost_cases[] = {
    {"intro, the X server ends", "intro", true},
    {"intro, the window killed", "intro", false},
    {"pause, the window killed", "pause", false},
    {"game over, the X server ends", "game over", true},
    {"top-ten prompt, the window killed", "top-ten prompt", false},
    {"top-ten prompt, the X server ends", "top-ten prompt", true},
};

void PrintTo(const lost_case& c, std::ostream* out) {
    *out << c.name;
}

using display_lost_at_a_wait = ending_test<lost_case>;

TEST_P(display_lost_at_a_wait, ends_the_window_within_2_s_with_one_line_and_status_1) {
    reach(the().moment);
    ASSERT_TRUE(running());
    const auto lost = lose_the_display(the().server_ends);
    const int status = zantik_.wait_for_exit(end_watch);
    const long long took_ms = milliseconds(steady::now() - lost);
    ASSERT_NE(status, -1) << "still running " << milliseconds(end_watch) << " ms after the loss";
    EXPECT_EQ(status, 1);
    EXPECT_LE(took_ms, lost_display_limit_ms) << "the end came that many ms after the loss";
    EXPECT_EQ(output_lines(), display_lost_line);
    std::cout << "ended " << took_ms << " ms after the loss\n";
}

INSTANTIATE_TEST_SUITE_P(lost_display, display_lost_at_a_wait,
                         ::testing::Combine(::testing::ValuesIn(renderers),
                                            ::testing::ValuesIn(lost_cases)),
                         test_name<lost_case>);

// ---- an end that comes during a save ------------------------------------------------

struct save_case {
    const char* name;
    bool display_lost;  // else SIGTERM
    int status;
    std::vector<std::string> output;
};

const save_case save_cases[] = {
    {"the X server ends", true, 1, display_lost_line},
    {"SIGTERM", false, 0, {}},
};

void PrintTo(const save_case& c, std::ostream* out) {
    *out << c.name;
}

using end_during_a_save = ending_test<save_case>;

// The save waits for the folder's lock, held here as another copy of the
// game would hold it; meanwhile the X server ends, or SIGTERM comes. The
// program stays until the lock is free, finishes the save, then ends.
TEST_P(end_during_a_save, comes_after_the_save) {
    wait_for_game_screen();
    key_and_wait("2 t", 1);  // a drop for points, then the game's end
    zantik_.key("space");
    wait_for_loads(505);  // the congratulations faded in, the name asked for
    char real_folder[PATH_MAX];
    ASSERT_NE(realpath(folder_.c_str(), real_folder), nullptr);
    const int lock = open(real_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    run_command("timeout -k 2 20 xdotool type --delay 30 ZED");
    zantik_.key("Return");
    // The save has begun once the game holds the folder open to lock it.
    auto holds_folder = [&] {
        const std::string fds = "/proc/" + std::to_string(zantik_.pid) + "/fd";
        for (const auto& name : folder_listing(fds)) {
            char target[PATH_MAX] = {};
            if (readlink((fds + "/" + name).c_str(), target, sizeof target - 1) > 0 &&
                std::strcmp(target, real_folder) == 0) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(wait_until(holds_folder)) << "the save did not begin";
    if (the().display_lost) {
        lose_the_display(true);
        ASSERT_TRUE(wait_until([&] { return !output_lines().empty(); }))
            << "the loss was not noticed";
    } else {
        kill(zantik_.pid, SIGTERM);
    }
    // The other copy's save goes on a while: longer than the window once
    // gave its game before it left, well within the 5 s a save waits for
    // the lock. This is how long the lock is held, not a wait for anything.
    std::this_thread::sleep_for(1500ms);
    const bool stayed = running();
    close(lock);
    EXPECT_TRUE(stayed) << "ended before the save was done";
    EXPECT_EQ(zantik_.wait_for_exit(wait_limit), the().status);
    EXPECT_EQ(output_lines(), the().output);
    const std::vector<uint8_t> names = read_file(folder_ + "/topnames.top");
    EXPECT_EQ(std::string(names.begin(), names.begin() + std::min<size_t>(5, names.size())),
              "ZED\r\n")
        << "the save was not finished";
    EXPECT_EQ(read_file(folder_ + "/topscore.top").size(), 20u);
}

INSTANTIATE_TEST_SUITE_P(lost_display, end_during_a_save,
                         ::testing::Combine(::testing::ValuesIn(renderers),
                                            ::testing::ValuesIn(save_cases)),
                         test_name<save_case>);

// ---- SIGTERM and SIGINT while the game waits for a key ------------------------------

struct signal_case {
    const char* name;
    const char* moment;
    int signal;
};

const signal_case signal_cases[] = {
    {"intro, SIGTERM", "intro", SIGTERM},
    {"pause, SIGINT", "pause", SIGINT},
    {"game over, SIGINT", "game over", SIGINT},
    {"top-ten prompt, SIGTERM", "top-ten prompt", SIGTERM},
};

void PrintTo(const signal_case& c, std::ostream* out) {
    *out << c.name;
}

using signal_at_a_wait = ending_test<signal_case>;

TEST_P(signal_at_a_wait, ends_the_program_with_status_0_and_nothing_said) {
    reach(the().moment);
    ASSERT_TRUE(running());
    const auto sent = steady::now();
    kill(zantik_.pid, the().signal);
    const int status = zantik_.wait_for_exit(end_watch);
    const long long took_ms = milliseconds(steady::now() - sent);
    ASSERT_NE(status, -1) << "still running " << milliseconds(end_watch) << " ms after the signal";
    EXPECT_EQ(status, 0);
    EXPECT_LT(took_ms, signal_limit_ms) << "the end came that many ms after the signal";
    EXPECT_EQ(output_lines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(lost_display, signal_at_a_wait,
                         ::testing::Combine(::testing::ValuesIn(renderers),
                                            ::testing::ValuesIn(signal_cases)),
                         test_name<signal_case>);

}  // namespace
