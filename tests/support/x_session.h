// The window tests' X session: an Xvfb of the test's own with openbox as
// the window manager, the programs started under it, pictures of a window
// and the window's timing log (ZANTIK_LATENCY_LOG), which tells which bytes
// each key gave and how far the game's fades have got.
//
// Every step waits for what it needs (a line in the log, a window, a
// picture) up to wait_limit, which holds on a slow machine under heavy
// load, and goes on the moment it is there; none waits a fixed time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

// Put before an X tool's command line: each gets this long, and one that
// never returns (import now and then never comes back from its grab of the
// server) is ended.
extern const std::string x_tool;

bool have_program(const char* name);
// A shell command line (the X tests run on POSIX systems only): its exit
// status.
int run_command(const std::string& command);
// The first of the programs an X session needs that is not installed;
// nullptr when all are.
const char* missing_x_program();
// What a command line prints on standard output, without the line feeds
// and spaces at its end.
std::string output_of(const std::string& command);
// Starts a program in folder (none: the test's) with stdout and stderr
// into output (none: nowhere).
pid_t spawn(const std::vector<std::string>& args, const std::string& folder,
            const std::string& output);
// The exit status, or -1 when the program is still running at the end.
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit = wait_limit);
// Waits until the file at path is there or the program has ended: its
// exit status then, -1 while it runs (the file there, or the wait over).
int wait_for_file_or_exit(pid_t pid, const std::string& path);
// Ends a program at once (SIGKILL); pid becomes -1.
void end_process(pid_t& pid);
// Asks a program to end (SIGTERM), so that an X server takes its socket and
// lock file away, and ends it at once when it has not gone after 30 s.
void end_process_politely(pid_t& pid);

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

bool read_png(const std::string& path, rgb_picture& picture);

struct picture_area {
    int x = 0, y = 0, w = 0, h = 0;
};

// The smallest area holding every pixel that is not black: the game's
// picture, whose border is never black, without the bars around it.
picture_area picture_box(const rgb_picture& picture);
// Whether the picture's box is expected, within 2 pixels each way.
bool near_box(const rgb_picture& picture, const picture_area& expected);

// How many of the 320 x 200 screen pixels a 960 x 720 picture of the window
// shows in another colour than screen does, by more than tolerance in red,
// green or blue. screen is the screen enlarged step_x x step_y times; the
// window shows pixel (x, y) around (3x + 1.5, 3.6y + 1.8). A window of
// another size shows none of them.
int screen_mismatches(const rgb_picture& window, const rgb_picture& screen, int step_x, int step_y,
                      int tolerance);
// The headless runner's picture (320 x 200) of the first intro page faded
// in, waiting for SPACE; false when it cannot be had.
bool headless_intro(rgb_picture& picture);

enum class x_start {
    ready,
    cannot_run,  // Xvfb ended without a display: there is none to be had here
    failed,      // something was too slow or went wrong: the test fails
};

// Xvfb (screen: 1280 x 1024 unless set before start) on a display number
// of its own choosing, DISPLAY set to it, openbox on it ready for windows,
// Num Lock on. openbox and then Xvfb end with the session.
struct x_session {
    std::string screen = "1280x1024x24";
    pid_t xvfb = -1;
    pid_t openbox = -1;
    std::string problem;  // what went wrong when start gave no x_start::ready
    x_start start();
    ~x_session();
};

// The keys the keyboard tests send by their names, one at a time, after
// a, + and Q and before the keypad's.
extern const std::vector<const char*> named_keys;
// The bytes the keyboard tests' keys give, in the order sent: a, + and Q,
// the named keys, then the keypad's 4 with Num Lock on; 5, 4 and 8 with it
// off; 8 and . with it on.
extern const std::vector<std::string> pc_keyboard_bytes;

// The renderer the window is to ask SDL for (SDL_RENDER_DRIVER): the
// window's own choice when renderer is empty.
void use_renderer(const std::string& renderer);

// Starts the session for a test of the window in binary. cannot_run, with
// why the test is skipped in why, when it has nothing to run on here: the
// binary not built, a program missing, no Xvfb to be had.
x_start start_window_test(x_session& x, const std::string& binary, std::string& why);
// The same as a test's first step: false when the test is to return, having
// been skipped (saying why) where it cannot run here, or failed where the
// session did not start.
bool window_session_started(x_session& x, const std::string& binary);

// A clock reading whose seed gives five blocks (stone 5 of 7) first, by
// the game's generator: side by side along the floor they fill its two
// rows.
int64_t five_block_start_time();

// A zantik window under the session.
struct zantik_window {
    pid_t pid = -1;
    std::string window;  // its X window id
    std::string log_path;
    std::string output_path;
    std::string capture_path;
    std::string problem;   // what went wrong when start gave false
    int exit_status = -1;  // the status, once the program has ended
    // When a wait first saw the program ended on its own, and whether that
    // was reported as the test's failure: every wait under the session
    // then ends (wait_is_over), the failure telling the program's status
    // and the end of its output.
    std::chrono::steady_clock::time_point ended_seen{};
    bool end_reported = false;

    // Starts the program with its arguments in folder (stdout and stderr
    // into output) with its timing log at log, and waits until it has shown
    // its first frame in exactly one window named zantik and that window
    // has the keyboard; false when it does not get there.
    bool start(const std::string& binary, const std::string& folder, const std::string& output,
               const std::string& log, const std::vector<std::string>& arguments = {});
    // The first half of start, for any desktop: the program started, its
    // first frame shown.
    bool start_program(const std::string& binary, const std::string& folder,
                       const std::string& output, const std::string& log,
                       const std::vector<std::string>& arguments = {});
    // Whether the program has not ended yet.
    bool running();
    // What the program has written on stdout and stderr so far.
    std::string output() const;
    std::vector<std::string> log_lines(const std::string& kind) const;
    size_t log_count(const std::string& kind) const { return log_lines(kind).size(); }
    // The bytes each key put into the game's queue, one entry a key in the
    // order the log has them ("97", "0 72"; empty for a key that gave none).
    std::vector<std::string> key_bytes() const;
    // Waits until the game has loaded the colour registers count times in
    // all (a fade is 101 loads); false when it does not get that far.
    bool wait_for_loads(size_t count) const;
    // Waits until the window has put count keys into the game's queue in
    // all; false when it does not get that far.
    bool wait_for_keys(size_t count) const;
    // Waits until the game has read every byte of the keys the window has
    // put into its queue, which then has room for a whole new key: it holds
    // 15, and a key that finds it full is lost, as on the PC. False when
    // the game does not read them.
    bool wait_for_reads() const;
    // Sends keys with xdotool; whether xdotool did.
    bool key(const std::string& keys) const;
    // Asks the window to close as a desktop's close button or Alt+F4 does:
    // X's WM_DELETE_WINDOW message, sent to it on a connection of the
    // test's own, so that no key binding of the window manager is needed.
    // Whether the server took the request.
    bool close_as_the_desktop_does() const;
    // Cuts the window's connection to the X server as xdotool's windowkill
    // does (X's KillClient for the window), on a connection of the test's
    // own; moment is when the request went. Whether the server did it.
    bool cut_connection(std::chrono::steady_clock::time_point& moment) const;
    // Sends keys and waits until the window has put lines more keys into
    // the queue. The window handles keys in order: every key sent before
    // has then been handled too.
    bool send(const std::string& keys, size_t lines) const;
    // A picture of the window; an import that fails or never returns is
    // tried again. False, and an empty picture, when none could be taken.
    bool capture(rgb_picture& picture) const;
    // Pictures of the window until one shows what shown wants; whether one
    // did, picture the last one. The window presents at its own pace: a
    // picture may come before the frame the test waits for.
    template <typename wanted>
    bool capture_until(rgb_picture& picture, wanted shown) const {
        return wait_until([&] { return capture(picture) && shown(picture); });
    }
    // The program's exit status, or -1 when it is still running at the end.
    int wait_for_exit(std::chrono::milliseconds limit = wait_limit);
    ~zantik_window();
};
