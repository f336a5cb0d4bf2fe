// The window tests' Wayland session: a headless sway of the test's own
// (wlroots' headless back end, drawn on the processor), run as the
// unprivileged user nobody with a runtime folder of its own, one virtual
// keyboard (tests/support/wayland/wayland_keys) for the whole session, grim for
// pictures and swaymsg for where the window is.
//
// Every step waits for what it needs (a file, a line, a window, a picture)
// up to wait_limit, which holds on a slow machine under heavy load, and
// goes on the moment it is there; none waits a fixed time. A wait that
// fails says what it waited for in problem.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "test_support.h"
#include "x_session.h"

// The first of the programs a Wayland session needs that is not installed
// or built; nullptr when all are.
const char* missing_wayland_program();

// Whether a test of the window in binary cannot run on Wayland here, with
// why in why (the binary not built, a program missing), for its skip.
bool wayland_test_cannot_run(const std::string& binary, std::string& why);

enum class wayland_start {
    ready,
    cannot_run,  // sway ended at its start: it cannot run here
    failed,      // something was too slow or went wrong: the test fails
};

struct wayland_rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where a window is on the desktop, as sway tells it.
struct wayland_view {
    bool found = false;
    bool focused = false;
    bool fullscreen = false;
    wayland_rect rect;  // in the desktop's logical pixels
};

struct wayland_session {
    // The output's mode and scale, and whether the keyboard has the
    // standard keymap (false: it never gets one).
    std::string mode = "1280x1024";
    std::string scale = "1";
    bool keymap = true;

    pid_t sway = -1;
    pid_t keyboard = -1;
    int keyboard_in = -1;       // the keyboard's standard input
    int keyboard_out = -1;      // its standard output
    std::string keyboard_said;  // read from it, not yet taken as an answer
    std::string runtime_dir;
    std::string problem;  // what went wrong when start gave no wayland_start::ready
    std::chrono::milliseconds sway_start{0};  // from starting sway to its first client

    // sway on its own runtime folder, XDG_RUNTIME_DIR, WAYLAND_DISPLAY and
    // SWAYSOCK set to it and DISPLAY removed, the keyboard made.
    wayland_start start();
    // Types a line of keys (tests/support/wayland/wayland_keys.cpp tells the
    // words); whether the desktop received them all.
    bool type(const std::string& keys);
    // A swaymsg command; whether sway carried it out.
    bool command(const std::string& what) const;
    // The window titled zantik, as sway tells it; found is false without one.
    wayland_view view() const;
    // A picture of a part of the desktop, at the output's scale; false
    // when none could be taken.
    bool capture(const wayland_rect& rect, rgb_picture& picture) const;
    // Ends sway at once, as a compositor that crashes; the moment it was
    // sent.
    std::chrono::steady_clock::time_point kill_compositor();
    ~wayland_session();
};

// Starts zantik in a folder of the game's art under the session (stdout
// and stderr into folder/output.txt, the log in folder/timing.log) and
// waits until it has shown its first frame in a window that sway shows
// and gives the keyboard; false, with the reason in window.problem, when
// it does not get there.
bool start_on_wayland(const wayland_session& session, zantik_window& window,
                      const std::string& folder);
// Types keys and waits until the window has put lines more keys into the
// game's queue; false, with the reason in problem, when it does not.
bool send_on_wayland(wayland_session& session, const zantik_window& window, const std::string& keys,
                     size_t lines, std::string& problem);

// A Wayland desktop with a fault (tests/support/wayland/faulty_desktop: "no-seat"
// or "no-keymap") in a runtime folder of its own, XDG_RUNTIME_DIR and
// WAYLAND_DISPLAY set to it. It ends with the object.
struct faulty_wayland_desktop {
    pid_t pid = -1;
    std::string problem;  // what went wrong when start gave false
    bool start(const std::string& fault);
    ~faulty_wayland_desktop();
};
