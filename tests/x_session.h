// The window tests' X session: an Xvfb of the test's own with openbox as
// the window manager, the programs started under it, pictures of a window
// and the window's timing log (ZANTIK_LATENCY_LOG), which tells which bytes
// each key gave and how far the game's fades have got.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

bool have_program(const char* name);
// A shell command line (the X tests run on POSIX systems only): its exit
// status.
int run_command(const std::string& command);
// What a command line prints on standard output, without the line feeds
// and spaces at its end.
std::string output_of(const std::string& command);
// Starts a program in folder (none: the test's) with stdout and stderr
// into output (none: nowhere).
pid_t spawn(const std::vector<std::string>& args, const std::string& folder,
            const std::string& output);
// The exit status, or -1 when the program is still running at the end.
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit);
void end_process(pid_t& pid);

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

// Xvfb (1280 x 1024) on a display number of its own choosing, openbox on
// it, Num Lock on, DISPLAY set to it. Everything ends with the session.
struct x_session {
    pid_t xvfb = -1;
    pid_t openbox = -1;
    bool start();
    ~x_session();
};

// A zantik window under the session.
struct zantik_window {
    pid_t pid = -1;
    std::string window;  // its X window id
    std::string log_path;
    std::string capture_path;

    // Starts the program in folder (output into output_path) with its
    // timing log at log; false when no window appeared.
    bool start(const std::string& binary, const std::string& folder, const std::string& output_path,
               const std::string& log);
    std::vector<std::string> log_lines(const std::string& kind) const;
    // Waits until the game has loaded the colour registers count times in
    // all (a fade is 101 loads) and the window has presented after that;
    // false when it does not get that far.
    bool wait_for_loads(size_t count) const;
    void key(const std::string& keys) const;
    // A picture of the window; false when none could be taken.
    bool capture(rgb_picture& picture) const;
    int wait_for_exit(std::chrono::milliseconds limit);
    ~zantik_window();
};
