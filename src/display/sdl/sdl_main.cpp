// The SDL2 window: the program's main. The main thread owns the window; it
// turns SDL's key events into key bytes for the game and presents the
// emulated screen through the colour registers. The game runs on its own
// thread and reaches this file only through the back end's functions.
//
// Nothing is locked per pixel: the presenter reads the machine's atomics
// whenever the change counter moved, and the game never waits for it. The
// game thread wakes the presenter with one SDL event per change it finds,
// so a frame follows a key or a fade step at the next refresh.
//
// The keys, the presenting, the screenshot, the icon and the bell are in
// sdl_keyboard.cpp, sdl_present.cpp, sdl_screenshot.cpp, sdl_icon.cpp and
// sdl_sound.cpp; what they share is in sdl_window.h.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "display/backend.h"
#include "display/game_folder.h"
#include "display/machine.h"
#include "display/sdl/command_line.h"
#include "display/sdl/scaling.h"
#include "display/sdl/sdl_window.h"
#include "display/services.h"

// Made before main starts either thread; a plain object, so that the
// game's hot polling loop pays no guard for a function's static.
shared_state shared_parts;

int64_t microseconds_since_start() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - shared().start)
        .count();
}

namespace {

// A load of all 256 colour registers took about this long on the PC
// (768 port writes): a 101-step fade then lasts a quarter of a second.
constexpr auto register_load_time = std::chrono::microseconds(2400);
constexpr auto game_exit_grace = std::chrono::milliseconds(1000);

// ---- the game thread's side -------------------------------------------------

void leave_if_stopped() {
    if (shared().stop.load(std::memory_order_acquire))
        throw program_stop{0};
}

// One SDL event per round of the presenter: the game polls in a hot loop,
// so the test is a single relaxed load while nothing changed.
void wake_presenter_on_change() {
    static uint32_t changes_seen = 0;  // only the game thread touches it
    uint32_t changes = machine().changes.load(std::memory_order_relaxed);
    if (changes == changes_seen)
        return;
    changes_seen = changes;
    if (shared().wake_pending.exchange(true, std::memory_order_acq_rel))
        return;
    SDL_Event event{};
    event.type = shared().wake_event;
    SDL_PushEvent(&event);
}

void wake_presenter() {
    shared().wake_pending.store(true, std::memory_order_release);
    SDL_Event event{};
    event.type = shared().wake_event;
    SDL_PushEvent(&event);
}

void run_game() {
    int status = 0;
    try {
        zantik_main();
    } catch (const program_stop& stop) {
        status = stop.status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zantik: %s\n", error.what());
        status = 1;
    }
    shared().game_status.store(status, std::memory_order_relaxed);
    shared().game_done.store(true, std::memory_order_release);
    wake_presenter();
}

// ---- the main thread's side ---------------------------------------------------

void request_stop() {
    shared_state& s = shared();
    {
        std::lock_guard<std::mutex> guard(s.stop_lock);
        s.stop.store(true, std::memory_order_release);
    }
    s.stop_signal.notify_all();
    stop_key_queue(s.keys);
}

// ---- the program ------------------------------------------------------------------

// Without a desktop SDL falls back to drivers that show nothing; they count
// only when asked for by name.
bool on_a_desktop() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        return false;
    bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return !invisible || std::getenv("SDL_VIDEODRIVER") != nullptr;
}

bool open_window(window_parts& parts) {
    SDL_Rect usable{0, 0, 960, 720};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = {0, 0, 960, 720};
    window_size size = initial_window_size(usable.w, usable.h);
    parts.window =
        SDL_CreateWindow("zantik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (parts.window == nullptr)
        return false;
    // After the renderer: making one may make the window anew, without
    // these.
    if (!make_renderer(parts))
        return false;
    SDL_SetWindowMinimumSize(parts.window, 320, 240);
    set_emblem_icon(parts.window);
    return true;
}

// Closes the pads, the sound and the renderer. The window and SDL's video
// are left for the program's end to close: SDL wakes the presenter with an
// X message sent on a display connection of its own, and one sent just
// before the game ended may reach the X server after the window has gone.
// Xlib reports that error when SDL closes the connection, and its default
// handler then ends the program with status 1. The program's end closes
// both connections and the server the window, with no error to report.
void close_window(window_parts& parts) {
    close_pads(parts.pads);
    if (parts.audio != 0)
        SDL_CloseAudioDevice(parts.audio);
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
            parts.screen = SDL_CreateTexture(parts.renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, 320, 200);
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
            if (event.type == shared().wake_event) {
                // An exchange, so that the game's changes before its wake-up
                // are seen by the present that follows.
                shared().wake_pending.exchange(false, std::memory_order_acq_rel);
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
    int mode = shared().video_mode.load(std::memory_order_relaxed);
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

int wait_for_game(std::thread& game) {
    shared_state& s = shared();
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

}  // namespace

// ---- the back end's functions (called on the game thread) ------------------------

bool backend_key_waiting() {
    leave_if_stopped();
    wake_presenter_on_change();
    return key_byte_waiting(shared().keys);
}

namespace {

int read_key_byte(key_reader reader) {
    leave_if_stopped();
    wake_presenter_on_change();
    int byte = wait_key_byte(shared().keys, reader);
    if (byte < 0)
        throw program_stop{0};
    return byte;
}

}  // namespace

int backend_read_key() {
    return read_key_byte(key_reader::key);
}

int backend_read_line_key() {
    return read_key_byte(key_reader::line);
}

void backend_set_video_mode(int mode) {
    leave_if_stopped();
    shared().video_mode.store(mode, std::memory_order_relaxed);
    wake_presenter();
}

void backend_sound_bell() {
    shared().bells.fetch_add(1, std::memory_order_release);
}

int32_t backend_current_time() {
    leave_if_stopped();
    wake_presenter_on_change();
    return static_cast<int32_t>(std::time(nullptr));
}

void backend_registers_loaded() {
    leave_if_stopped();
    wake_presenter_on_change();
    log_registers_loaded(shared().log, microseconds_since_start());
    shared_state& s = shared();
    std::unique_lock<std::mutex> guard(s.stop_lock);
    s.stop_signal.wait_for(guard, register_load_time,
                           [&] { return s.stop.load(std::memory_order_relaxed); });
    guard.unlock();
    leave_if_stopped();
}

int main(int argc, char** argv) {
    start_request request = read_command_line(argc, argv);
    if (request.action != start_action::play) {
        std::fputs(request.text.c_str(),
                   request.action == start_action::bad_usage ? stderr : stdout);
        return status_of(request);
    }
    find_game_folders();

    shared_state& s = shared();
    s.start = steady::now();
    if (const char* path = std::getenv("ZANTIK_LATENCY_LOG")) {
        s.log.file = std::fopen(path, "w");
        if (s.log.file != nullptr)
            std::setvbuf(s.log.file, nullptr, _IOLBF, 0);
    }
    window_parts parts;
    if (with_quiet_stderr([] { return SDL_Init(SDL_INIT_VIDEO); }) != 0) {
        std::fprintf(stderr, "zantik: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    if (!on_a_desktop()) {
        std::fprintf(stderr,
                     "zantik: cannot open a window: no desktop to show it on"
                     " (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        SDL_Quit();
        return 1;
    }
    if (!open_window(parts)) {
        std::fprintf(stderr, "zantik: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Gamepads where the system has them; the keyboard in any case.
    with_quiet_stderr([] { return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); });
    s.wake_event = SDL_RegisterEvents(1);
    SDL_StartTextInput();

    reset_machine();
    present_state present;
    int mode_shown = 19;
    present_if_due(parts, present);  // the first, black frame at once
    parts.audio = open_bell_audio();
    std::thread game(run_game);

    while (!s.stop.load(std::memory_order_acquire) &&
           !s.game_done.load(std::memory_order_acquire)) {
        int wait_ms = present_if_due(parts, present);
        for (int other_ms : {restore_title_when_due(parts), repeat_pad(parts)}) {
            if (other_ms >= 0 && other_ms < wait_ms)
                wait_ms = other_ms;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait_ms) != 0) {
            handle_event(event, parts, present);
            while (SDL_PollEvent(&event) != 0)
                handle_event(event, parts, present);
        }
        follow_video_mode(parts, present, mode_shown);
    }

    request_stop();
    int status = wait_for_game(game);
    if (s.log.file != nullptr)
        std::fflush(s.log.file);
    // A game thread that never came back may still be inside SDL: leave
    // without taking SDL down under it.
    if (status < 0)
        std::_Exit(0);
    close_window(parts);
    return status;
}
