// A display that goes away under the window: the X server or the Wayland
// compositor ended, or the window's connection was cut from outside. Xlib
// then calls its I/O error handler, which must not return; its default
// calls exit() while the game thread still waits for a key, and exit()
// never gets past that waiting thread. On Wayland SDL finds the broken
// connection when it reads events and sends SDL_QUIT, as a player's close
// would; the connection's error tells the two apart. Either way the program
// says so in one line, lets the game finish what it is doing (a save is
// completed; the next key, fade or clock read stops it) and ends with
// status 1.
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <SDL_syswm.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "display/backends/sdl/sdl_window.h"

namespace {

// Longer than a save can wait for another copy's lock.
constexpr auto game_stop_limit = std::chrono::seconds(10);

std::atomic<bool> game_running{false};
std::atomic<bool> reported{false};
std::atomic<std::thread::id> game_thread{};  // set by the game thread before it plays

// The game thread meets the display only when it wakes the presenter,
// between two services and never inside a save: there it may end the
// program at once. Any other thread stops the game and waits until it has
// left, or until it is waking the presenter (where it may hang on the
// broken display).
[[noreturn]] void end_after_the_game() {
    if (std::this_thread::get_id() != game_thread.load(std::memory_order_acquire)) {
        request_stop();
        const auto deadline = steady::now() + game_stop_limit;
        while (!threads().game_done.load(std::memory_order_acquire) &&
               !threads().game_waking.load(std::memory_order_acquire) && steady::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    flush_latency_log(threads().log);
    std::fflush(stderr);
    std::_Exit(1);
}

// The window's Wayland connection (a wl_display*) and libwayland-client's
// wl_display_get_error, both SDL's: set only on Wayland.
void* wayland_display = nullptr;
using display_error_reader = int (*)(void*);
display_error_reader wayland_display_error = nullptr;

void report_lost_display() {
    if (!reported.exchange(true))
        std::fprintf(stderr, "zantik: the display was lost; the game ends\n");
}

#ifndef _WIN32
// Xlib's XIOErrorHandler, its Display* taken as an opaque pointer. The
// main thread and the game thread (waking the presenter through the
// display) may both meet the broken connection.
int on_display_lost(void*) {
    report_lost_display();
    end_after_the_game();
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's error handler before ours: it prints the error and ends.
XErrorHandler xlib_error_handler = nullptr;

// Xlib's XErrorHandler. SDL speaks to the X server on more than one
// connection: when the window's own is cut from outside, the window goes
// with it, and a request about it on another (the game thread waking the
// presenter) fails with BadWindow, before or after the I/O error above.
// That is the display lost too, said once; any other error is Xlib's.
int on_x_error(Display* display, XErrorEvent* error) {
    if (reported.load() || error->error_code == BadWindow) {
        report_lost_display();
        end_after_the_game();
    }
    return xlib_error_handler != nullptr ? xlib_error_handler(display, error) : 0;
}
#endif

// SDL loaded libwayland-client itself; the program does not link it.
void watch_the_wayland_connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
        return;
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    wayland_display_error =
        reinterpret_cast<display_error_reader>(dlsym(library, "wl_display_get_error"));
    wayland_display = info.info.wl.display;
#else
    (void)window;
#endif
}
#endif

// Any other library that gives up with exit() while the game runs has
// said why already: the game is stopped all the same.
void on_exit_during_the_game() {
    if (game_running.load(std::memory_order_acquire))
        end_after_the_game();
}

}  // namespace

void watch_for_a_lost_display(SDL_Window* window) {
    std::atexit(on_exit_during_the_game);
    const char* driver = SDL_GetCurrentVideoDriver();
#ifndef _WIN32
    if (driver != nullptr && std::strcmp(driver, "wayland") == 0) {
        std::signal(SIGPIPE, SIG_IGN);
        watch_the_wayland_connection(window);
        return;
    }
#else
    (void)window;
#endif
    if (driver == nullptr || std::strcmp(driver, "x11") != 0)
        return;
#ifndef _WIN32
    // A connection cut from outside must reach Xlib as an error, not end
    // the program by SIGPIPE before the handler below can speak.
    std::signal(SIGPIPE, SIG_IGN);
    // SDL loaded Xlib itself; the program does not link it.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr)
        return;
    using io_error_handler = int (*)(void*);
    using set_handler = io_error_handler (*)(io_error_handler);
    auto set = reinterpret_cast<set_handler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set != nullptr)
        set(on_display_lost);
#if defined(SDL_VIDEO_DRIVER_X11)
    using set_error_handler = XErrorHandler (*)(XErrorHandler);
    auto set_error = reinterpret_cast<set_error_handler>(dlsym(xlib, "XSetErrorHandler"));
    if (set_error != nullptr)
        xlib_error_handler = set_error(on_x_error);
#endif
#endif
}

void end_if_the_display_was_lost() {
    if (wayland_display == nullptr || wayland_display_error == nullptr ||
        wayland_display_error(wayland_display) == 0) {
        return;
    }
    report_lost_display();
    end_after_the_game();
}

void game_thread_started() {
    game_thread.store(std::this_thread::get_id(), std::memory_order_release);
    game_running.store(true, std::memory_order_release);
}

void game_thread_ended() {
    game_running.store(false, std::memory_order_release);
}
