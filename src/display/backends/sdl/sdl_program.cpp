// The SDL2 window: the program's main. The main thread owns the window; it
// turns SDL's events into key bytes for the game and presents the emulated
// screen through the colour registers. The game runs on its own thread
// (sdl_backend.cpp) and reaches the window only through the back end's
// functions.
//
// The keys, the presenting, the screenshot, the icon, the bell and a lost
// display are in sdl_keyboard.cpp, sdl_present.cpp, sdl_screenshot.cpp,
// sdl_icon.cpp, sdl_sound.cpp and sdl_lost_display.cpp; what they share is
// in sdl_window.h.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "display/backends/sdl/parent_console.h"
#include "display/backends/sdl/sdl_window.h"
#include "display/backends/sdl/wayland_keyboard.h"
#include "display/backends/shared/kept_runs.h"
#include "display/backends/shared/paced_game_thread.h"
#include "display/backends/window/command_line.h"
#include "display/backends/window/replay_title.h"
#include "display/backends/window/scaling.h"
#include "display/backends/window/window_settings.h"
#include "display/file_system/file_system.h"
#include "display/files/game_folder.h"
#include "display/platform/machine.h"
#include "display/recording/replay.h"
#include "display/services.h"

namespace {

// The game leaves at its next service call, within moments; only a save
// takes longer, waiting up to 5 s for another copy's lock, and is finished
// first.
constexpr auto game_exit_grace = std::chrono::seconds(10);

// Every run is recorded: into the kept runs, or where --record says. A
// recording that cannot be made is told in one line; the run goes on.
void start_run_recording(const std::string& asked) {
    std::string error;
    const bool started = asked.empty()
                             ? record_new_run(static_cast<int64_t>(std::time(nullptr)), error)
                             : start_recording(asked, error);
    if (!started) {
        std::fprintf(stderr, "zantik: %s; the run goes on unrecorded\n", error.c_str());
    }
}

// A line on standard error; on Windows, where a program started from the
// desktop (a recording dropped on it) has no console, in a message box too.
void tell_the_player(const std::string& line) {
    std::fprintf(stderr, "zantik: %s\n", line.c_str());
#ifdef _WIN32
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "zantik", line.c_str(), nullptr);
#endif
}

// --replay: the recording, checked whole before the window opens; false
// after one line naming the file and what is wrong. started: when its run
// began.
bool start_run_replay(const std::string& path, int64_t& started) {
    std::string error;
    replay_recording recording;
    const replay_reading reading = open_recording(path, recording, error, {}, path_as_shown(path));
    if (reading != replay_reading::complete && reading != replay_reading::cut_short) {
        tell_the_player(escaped_text(error));
        return false;
    }
    started = recording.header.started;
    start_replay(std::move(recording), path, false);
    return true;
}

// The replay's title, anew when its speed or pause changed.
void follow_replay_in_title(window_parts& parts, const std::string& path, int64_t started,
                            replay_view& shown) {
    replay_view now;
    now.speed = threads().game.replay_speed_shown.load(std::memory_order_relaxed);
    now.paused = threads().game.replay_paused_shown.load(std::memory_order_relaxed);
    now.ended = shown.ended;
    if (now.speed == shown.speed && now.paused == shown.paused)
        return;
    shown = now;
    parts.title = replay_title(path, started, shown);
    if (!parts.title_shown)
        SDL_SetWindowTitle(parts.window, parts.title.c_str());
}

// The game thread's body. The processor's real time 0 is the program's
// start, as in the timing log; its calendar clock is the system's when the
// game starts, or fixed by --start-time.
void run_window_game() {
    game_thread_started();
    note_clip_time_origin_at(threads().start);
    const int status =
        run_paced_game(threads().game, threads().keys, threads().start, calendar_now_ns());
    threads().game_status.store(status, std::memory_order_relaxed);
    threads().game_done.store(true, std::memory_order_release);
    wake_presenter();
}

// Without a desktop SDL falls back to drivers that show nothing; they count
// only when asked for by name.
bool on_a_desktop() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        return false;
    bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return !invisible || std::getenv("SDL_VIDEODRIVER") != nullptr;
}

// How far the desktop may move a new window on its own.
constexpr int place_slack = 64;

// The usable area of every display.
std::vector<screen_rect> usable_areas() {
    std::vector<screen_rect> areas;
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect area{};
        if (SDL_GetDisplayUsableBounds(d, &area) == 0)
            areas.push_back({area.x, area.y, area.w, area.h});
    }
    return areas;
}

// Whether the desktop lets a window choose its place and tells it back
// (not on Wayland).
bool desktop_tells_places() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || std::strcmp(driver, "wayland") != 0;
}

// The window's size and place now, when it is not fullscreen.
void note_windowed_place(window_parts& parts) {
    if ((SDL_GetWindowFlags(parts.window) &
         (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0)
        return;
    SDL_GetWindowSize(parts.window, &parts.windowed.width, &parts.windowed.height);
    parts.windowed.placed = desktop_tells_places();
    if (parts.windowed.placed)
        SDL_GetWindowPosition(parts.window, &parts.windowed.x, &parts.windowed.y);
}

// The first window: where the settings remember it when it fits on the
// screens as they are now, else the largest 320k x 240k that fits,
// centred.
bool open_window(window_parts& parts) {
    SDL_Rect usable{0, 0, 960, 720};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = {0, 0, 960, 720};
    const window_size size = initial_window_size(usable.w, usable.h);
    const window_memory& remembered = window_settings().window;
    screen_rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h};
    if (remembered.width > 0) {
        const screen_rect asked{remembered.placed ? remembered.x : usable.x,
                                remembered.placed ? remembered.y : usable.y, remembered.width,
                                remembered.height};
        screen_rect inside;
        const bool on_a_screen = restored_window_place(asked, usable_areas(), inside);
        // Screens that changed (the place on none, or too small for the
        // size): the first window's own size and place.
        if (on_a_screen && inside.w == asked.w && inside.h == asked.h) {
            place.w = std::max(inside.w, screen_width);
            place.h = std::max(inside.h, 240);
            if (remembered.placed) {
                place.x = inside.x;
                place.y = inside.y;
            }
            parts.restored = true;
        }
    }
    parts.window = SDL_CreateWindow(parts.title.c_str(), place.x, place.y, place.w, place.h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (parts.window == nullptr)
        return false;
    // After the renderer: making one may make the window anew, without
    // these.
    if (!make_renderer(parts))
        return false;
    SDL_SetWindowMinimumSize(parts.window, screen_width, 240);
    set_emblem_icon(parts.window);
    // A remembered window keeps its size: the desktop's frame was counted
    // when it was closed.
    if (!parts.restored)
        start_fitting_the_window(parts);
    else if (place.x != SDL_WINDOWPOS_CENTERED && desktop_tells_places())
        start_placing_the_window(parts, place.x, place.y);
    note_windowed_place(parts);
    parts.first_place = parts.windowed;
    if (remembered.fullscreen)
        SDL_SetWindowFullscreen(parts.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
}

// The window as it is closed, into the settings when it changed.
void remember_the_window(window_parts& parts) {
    note_windowed_place(parts);
    window_memory memory = window_settings().window;
    const window_memory& windowed = parts.windowed;
    memory.fullscreen = (SDL_GetWindowFlags(parts.window) & SDL_WINDOW_FULLSCREEN) != 0;
    // Without a settings file, a window left at its first size makes none:
    // the desktop places a new window in steps of its own (its frame
    // first), so a place within a frame's width of the first one counts
    // as the same.
    const window_memory& first = parts.first_place;
    const bool moved = windowed.placed && (std::abs(windowed.x - first.x) > place_slack ||
                                           std::abs(windowed.y - first.y) > place_slack);
    if (window_settings_file_found() || windowed.width != first.width ||
        windowed.height != first.height || moved || memory.fullscreen) {
        memory.width = windowed.width;
        memory.height = windowed.height;
        memory.placed = windowed.placed;
        memory.x = windowed.x;
        memory.y = windowed.y;
    }
    remember_window(memory);
}

// Closes the pads, the sound and the renderer. The window and SDL's video
// are left for the program's end to close: SDL wakes the presenter with an
// X message sent on a display connection of its own, and one sent just
// before the game ended may reach the X server after the window has gone.
// Xlib reports that error when SDL closes the connection, and its default
// handler then ends the program with status 1. The program's end closes
// both connections and the server the window, with no error to report.
void close_window(window_parts& parts) {
    remember_the_window(parts);
    close_pads(parts.pads);
    stop_bell_player();
    if (parts.enlarged != nullptr)
        SDL_DestroyTexture(parts.enlarged);
    if (parts.screen != nullptr)
        SDL_DestroyTexture(parts.screen);
    if (parts.renderer != nullptr)
        SDL_DestroyRenderer(parts.renderer);
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER);
}

void handle_event(const SDL_Event& event, window_parts& parts, present_state& present) {
    switch (event.type) {
        case SDL_QUIT:
            end_if_the_display_was_lost();
            request_stop();
            break;
        case SDL_KEYDOWN:
            handle_key_down(event.key, parts, present);
            break;
        case SDL_TEXTINPUT:
            handle_text(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                request_stop();
            // Minimised, not merely without focus: the emulated PC halts.
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                threads().minimised.store(true, std::memory_order_release);
            if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
                event.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                event.window.event == SDL_WINDOWEVENT_SHOWN)
                threads().minimised.store(false, std::memory_order_release);
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_MOVED)
                note_windowed_place(parts);
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SHOWN) {
                present.forced = true;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            if (parts.enlarged != nullptr)
                SDL_DestroyTexture(parts.enlarged);
            parts.enlarged = nullptr;
            present.forced = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is gone with the device: make them anew.
            parts.enlarged = nullptr;
            if (parts.renderer == nullptr)
                break;
            parts.screen =
                SDL_CreateTexture(parts.renderer, SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
            if (parts.screen != nullptr)
                SDL_SetTextureScaleMode(parts.screen, SDL_ScaleModeNearest);
            present.forced = true;
            break;
        default: {
            std::vector<uint8_t> bytes;
            if (handle_pad_event(event, parts.pads, microseconds_since_start() / 1000, bytes)) {
                deliver_pad_bytes(bytes);
                break;
            }
            if (event.type == threads().wake_event) {
                // An exchange, so that the game's changes before its wake-up
                // are seen by the present that follows.
                threads().wake_pending.exchange(false, std::memory_order_acq_rel);
            }
            break;
        }
    }
}

// A held d-pad or stick repeats: the bytes due now, and the milliseconds
// until the next (-1: none held).
int repeat_pad(window_parts& parts) {
    std::vector<uint8_t> bytes;
    const int wait_ms = pad_repeats(parts.pads.repeat, microseconds_since_start() / 1000, bytes);
    deliver_pad_bytes(bytes);
    return wait_ms;
}

// Follows the game's video mode: the text mode hides the window, the
// graphics mode shows it.
void follow_video_mode(window_parts& parts, present_state& present, int& mode_shown) {
    int mode = threads().video_mode.load(std::memory_order_relaxed);
    if (mode == mode_shown)
        return;
    mode_shown = mode;
    if (mode == text_mode) {
        SDL_HideWindow(parts.window);
    } else {
        SDL_ShowWindow(parts.window);
        present.forced = true;
    }
}

// Why the window cannot open, in one line on standard error; on Windows,
// where a window program has no console, in a message box as well.
int cannot_open_window(const char* why) {
    std::fprintf(stderr, "zantik: cannot open a window: %s\n", why);
#ifdef _WIN32
    const std::string text = std::string("zantik cannot open a window: ") + why;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "zantik", text.c_str(), nullptr);
#endif
    return 1;
}

int wait_for_game(std::thread& game) {
    thread_state& s = threads();
    auto deadline = steady::now() + game_exit_grace;
    while (!s.game_done.load(std::memory_order_acquire) && steady::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!s.game_done.load(std::memory_order_acquire)) {
        // The game is busy somewhere that never asks a service: leave it.
        game.detach();
        return -1;
    }
    game.join();
    return s.game_status.load(std::memory_order_relaxed);
}

// The recording has ended (at its end, or where it was cut short): its last
// frame stays, shown again if the game had left the graphics mode, until
// the player presses a key or closes the window.
void keep_the_last_frame(window_parts& parts, present_state& present) {
    SDL_ShowWindow(parts.window);
    SDL_SetWindowTitle(parts.window, parts.title.c_str());
    present.forced = true;
    for (;;) {
        int wait_ms = present_if_due(parts, present);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait_ms) == 0)
            continue;
        do {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                return;
            if (event.type == SDL_KEYDOWN && !event.key.repeat &&
                (event.key.keysym.mod & (KMOD_ALT | KMOD_GUI)) == 0)
                return;
            if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
                event.type == SDL_RENDER_DEVICE_RESET)
                handle_event(event, parts, present);
        } while (SDL_PollEvent(&event) != 0);
        fit_the_window_to_its_frame(parts);
    }
}

}  // namespace

int main(int argc, char** argv) {
    start_request request = read_command_line(argc, argv);
    if (request.action == start_action::list_replays) {
        answer_in_the_parent_console();
        find_game_folders();
        std::fputs(kept_runs_text(list_kept_runs()).c_str(), stdout);
        return 0;
    }
    if (request.action == start_action::show_settings ||
        request.action == start_action::write_settings) {
        answer_in_the_parent_console();
        // The folders chosen as for a game, without a word on the art,
        // which the settings do not need.
        use_game_folders(choose_game_folders(surroundings_of_process()).folders);
        load_window_settings();
        if (request.action == start_action::write_settings)
            return write_settings_file();
        std::fputs(settings_report().c_str(), stdout);
        return 0;
    }
    if (request.action != start_action::play) {
        answer_in_the_parent_console();
        std::fputs(request.text.c_str(),
                   request.action == start_action::bad_usage ? stderr : stdout);
        return status_of(request);
    }
    find_game_folders();
    load_window_settings();
    window_parts parts;
    int64_t replay_started = 0;
    replay_view replay_shown;
    if (!request.replay_path.empty()) {
        if (!start_run_replay(request.replay_path, replay_started))
            return 2;
        parts.title = replay_title(request.replay_path, replay_started, replay_shown);
    }

    thread_state& s = threads();
    s.start = steady::now();
    s.game.fixed_clock_s = request.start_time;
    if (const char* path = std::getenv("ZANTIK_LATENCY_LOG"))
        open_latency_log(s.log, path);
    if (std::string why; !avoid_a_faulty_wayland_desktop(why))
        return cannot_open_window(why.c_str());
    SDL_SetMainReady();
    if (with_quiet_stderr([] { return SDL_Init(SDL_INIT_VIDEO); }) != 0)
        return cannot_open_window(SDL_GetError());
    if (!on_a_desktop()) {
        SDL_Quit();
        return cannot_open_window("no desktop to show it on (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
    if (!open_window(parts)) {
        int status = cannot_open_window(SDL_GetError());
        SDL_Quit();
        return status;
    }
    bind_pad_buttons(parts.pads.repeat, window_settings().keys);
    // Gamepads where the system has them; the keyboard in any case.
    with_quiet_stderr([] { return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); });
    s.wake_event = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    watch_for_a_lost_display(parts.window);

    reset_machine();
    present_state present;
    int mode_shown = graphics_mode;
    present_if_due(parts, present);  // the first, black frame at once
    start_bell_player();
    if (request.replay_path.empty()) {
        start_run_recording(request.record_path);
        note_clip_recording(recorded_path());
    }
    std::thread game(run_window_game);

    while (!s.stop.load(std::memory_order_acquire) &&
           !s.game_done.load(std::memory_order_acquire)) {
        int wait_ms = present_if_due(parts, present);
        for (int other_ms : {restore_title_when_due(parts), repeat_pad(parts)}) {
            if (other_ms >= 0 && (wait_ms < 0 || other_ms < wait_ms))
                wait_ms = other_ms;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait_ms) != 0) {
            handle_event(event, parts, present);
            while (SDL_PollEvent(&event) != 0)
                handle_event(event, parts, present);
        }
        follow_video_mode(parts, present, mode_shown);
        fit_the_window_to_its_frame(parts);
        show_report_in_title(parts);
        show_clip_in_title(parts);
        if (!request.replay_path.empty())
            follow_replay_in_title(parts, request.replay_path, replay_started, replay_shown);
    }

    if (!request.replay_path.empty() && !s.stop.load(std::memory_order_acquire) &&
        !s.game.replay_left.load(std::memory_order_relaxed)) {
        replay_shown.ended = true;
        parts.title = replay_title(request.replay_path, replay_started, replay_shown);
        keep_the_last_frame(parts, present);
    }
    request_stop();
    stop_saving_clips();
    int status = wait_for_game(game);
    game_thread_ended();
    flush_latency_log(s.log);
    // A game thread that never came back may still be inside SDL: leave
    // without taking SDL down under it.
    if (status < 0)
        std::_Exit(0);
    close_window(parts);
    return status;
}
