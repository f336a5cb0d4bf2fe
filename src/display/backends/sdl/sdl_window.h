// What the window's files share: the state the game thread and the main
// thread both reach, the window's parts, and the few routines one file
// calls in another. Only the window's own files include it.
#pragma once

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "display/backends/gamepad/sdl_gamepad.h"
#include "display/backends/shared/key_queue.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/backends/shared/settings_file.h"
#include "display/backends/window/frame_pacing.h"
#include "display/backends/window/latency_log.h"
#include "display/backends/window/scaling.h"
#include "display/backends/window/sharp_scale.h"
#include "display/services.h"

using steady = std::chrono::steady_clock;

// Everything the two threads share: atomics and the key queue, whose stop
// also ends the game thread's waits.
struct thread_state {
    key_queue keys;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> bells{0};
    std::atomic<int> video_mode{graphics_mode};
    std::atomic<bool> wake_pending{false};
    // The game thread's answers to keys (frame_pacing.h, key_answers):
    // one being drawn, and how many are done.
    std::atomic<bool> answering{false};
    std::atomic<uint32_t> answers_done{0};
    std::atomic<bool> game_done{false};
    std::atomic<bool> game_waking{false};  // the game thread inside SDL_PushEvent
    std::atomic<int> game_status{0};
    std::atomic<bool> minimised{false};  // the emulated PC is suspended meanwhile
    std::mutex stop_lock;
    std::condition_variable stop_signal;
    Uint32 wake_event = 0;  // set before the game thread starts
    std::mutex report_lock;
    std::string report;  // a line for the title (backend_report), until shown
    latency_log log;     // file set before the game thread starts
    steady::time_point start;
    paced_game game;  // the game thread's pacing: only that thread touches it
};

// Defined in sdl_threads.cpp.
extern thread_state thread_parts;

inline thread_state& threads() {
    return thread_parts;
}

int64_t microseconds_since_start();

struct window_parts {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;    // 320 x 200, streaming
    SDL_Texture* enlarged = nullptr;  // 320 * a x 200 * b render target
    int enlarged_w = 0;
    int enlarged_h = 0;
    bool targets = false;  // the renderer has render targets
    // Drawing on the processor, straight into the window's surface: no
    // renderer then. Only the rows that changed are scaled and sent.
    bool surface_mode = false;
    scaled_picture picture;
    screen_rect picture_place;
    SDL_Surface* last_surface = nullptr;
    std::vector<std::pair<int, int>> runs;
    int max_texture_w = 0;
    int max_texture_h = 0;
    double refresh_hz = 0;  // 0 where the display tells none
    bool vsync = false;
    pad_parts pads;
    // The first window until its frame is known (sdl_window_fit.cpp).
    bool fitting = false;
    int first_w = 0;
    int first_h = 0;
    steady::time_point fit_until{};
    // The window's size and place while not fullscreen, for the settings
    // at the end (window_settings.h).
    window_memory windowed;
    // Where the window opened, or where the fit to its frame put it.
    window_memory first_place;
    bool restored = false;  // opened where the settings put it
    // A remembered place until the desktop has put its frame around it.
    bool placing = false;
    int wanted_x = 0;
    int wanted_y = 0;
    std::string title = "zantik";  // the window's own title
    // A screenshot's path in the title until then.
    bool title_shown = false;
    steady::time_point title_until{};
};

// Runs work with stderr sent nowhere: the libraries below SDL tell there
// that they found no sound card or no Wayland desktop, which SDL reports
// to us anyway.
template <typename Work>
auto with_quiet_stderr(Work work) {
    std::fflush(stderr);
    int saved_stderr = ::dup(2);
#ifdef _WIN32
    int null_fd = ::open("NUL", O_WRONLY);
#else
    int null_fd = ::open("/dev/null", O_WRONLY);
#endif
    if (saved_stderr >= 0 && null_fd >= 0)
        ::dup2(null_fd, 2);
    auto result = work();
    std::fflush(stderr);
    if (saved_stderr >= 0) {
        ::dup2(saved_stderr, 2);
        ::close(saved_stderr);
    }
    if (null_fd >= 0)
        ::close(null_fd);
    return result;
}

// sdl_keyboard.cpp: a key-down or typed text into key bytes for the game,
// or the window's own action.
void handle_key_down(const SDL_KeyboardEvent& key, window_parts& parts, present_state& present);
void handle_text(const char* text);
// A gamepad's bytes, which the name entry passes over.
void deliver_pad_bytes(const std::vector<uint8_t>& bytes);

// sdl_present.cpp: the renderer (or the surface) for a new window, a frame
// when one is due (else the milliseconds to wait, -1 for as long as no
// event comes), and fullscreen.
bool make_renderer(window_parts& parts);
int present_if_due(window_parts& parts, present_state& present);
void toggle_fullscreen(window_parts& parts, present_state& present);

// sdl_screenshot.cpp: the screen as the next free zantik-NNNN.png in the
// shots' folder (shot_folder.h), made when it is missing. Gives the line
// that tells the player what happened, also written out: "zantik: saved
// PATH" on standard output, or why nothing was saved on standard error.
std::string save_screenshot();
// The shots' folder, made when missing; false with why it cannot be.
bool make_the_shot_folder(std::string& folder, std::string& why);

// sdl_clip_saver.cpp: F10, the last 30 s of the run as a GIF in the shots'
// folder, made by the headless runner from the run's recording on a worker
// thread; its outcome comes to the title through show_clip_in_title. The
// main thread tells the recording's file before the game starts, and stops
// the worker (and the runner) at the end.
void note_clip_recording(const std::string& path);
void start_saving_a_clip(window_parts& parts);
void show_clip_in_title(window_parts& parts);
void stop_saving_clips();
// sdl_clip.cpp, on the game thread: where the run's own time begins, the
// time the window stood minimised, the moment of each poll and clock look,
// and a read that waits for a key; for the worker, the latest moment and
// whether (and since when) the game waits in a read.
void note_clip_time_origin_at(steady::time_point start);
void note_minimised_time(int64_t ns);
void note_clip_moment();
void clip_read_begins(bool waits);
void clip_read_ends();
int64_t latest_clip_moment_ns();
bool clip_read_waits_since(int64_t& from_ns);
// The line in the window's title for two seconds; restore_title_when_due
// gives the title back when they are over, and the milliseconds still to
// wait (-1: nothing to wait for).
void show_in_title(window_parts& parts, const std::string& line);
int restore_title_when_due(window_parts& parts);
// A line that the game reported (backend_report), when there is one, in
// the title for five seconds.
void show_report_in_title(window_parts& parts);

// sdl_window_fit.cpp: the first window fitted to the usable area with its
// frame, once the desktop tells the frame; asked on each round of the main
// loop.
void start_fitting_the_window(window_parts& parts);
// The first window at a remembered place (its client area): kept there once
// the desktop has put its frame around it.
void start_placing_the_window(window_parts& parts, int x, int y);
void fit_the_window_to_its_frame(window_parts& parts);

// sdl_icon.cpp: the emblem as the window's icon, where the files are there.
void set_emblem_icon(SDL_Window* window);

// sdl_sound.cpp: the bell's thread, which opens the audio device only
// while bells are to be played; the game thread rings it after counting a
// bell. Stopping closes the device.
void start_bell_player();
void ring_bell_player();
void stop_bell_player();

// sdl_threads.cpp: ends the game's waits and makes its next service call
// leave; the main loop ends too.
void request_stop();

// sdl_backend.cpp: the game thread tells the main thread that the screen
// or the video mode changed, or that the game has ended.
void wake_presenter();

// sdl_lost_display.cpp: once the window is open, a lost display ends the
// program after the game (one line, status 1); so does an exit() from a
// library while the game thread runs. On Wayland a lost compositor comes
// as SDL_QUIT, whose handler asks end_if_the_display_was_lost first. The
// game thread tells when it starts, the main thread when it has ended.
void watch_for_a_lost_display(SDL_Window* window);
void end_if_the_display_was_lost();
void game_thread_started();
void game_thread_ended();
