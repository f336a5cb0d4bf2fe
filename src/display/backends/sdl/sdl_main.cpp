// The SDL2 window: the program's main. The main thread owns the window; it
// turns SDL's key events into key bytes for the game and presents the
// emulated screen through the colour registers. The game runs on its own
// thread and reaches this file only through the back end's functions.
//
// Nothing is locked per pixel: the presenter reads the machine's atomics
// whenever the change counter moved, and the game never waits for it. The
// game thread wakes the presenter with one SDL event per change it finds,
// so a frame follows a fade step at the next refresh and a key at once.
//
// The game thread runs the emulated processor of fixed speed
// (display/paced_processor.h): its polls and clock reads cost emulated
// time, and whenever it is a millisecond ahead of the real clock it waits
// on the key queue, so that a key ends the wait and is seen at the next
// poll.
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
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/backend.h"
#include "display/backends/sdl/command_line.h"
#include "display/backends/sdl/scaling.h"
#include "display/backends/sdl/sdl_window.h"
#include "display/platform/empty_steps.h"
#include "display/platform/game_folder.h"
#include "display/platform/machine.h"
#include "display/platform/paced_processor.h"
#include "display/services.h"

// Made before main starts either thread; a plain object, so that the
// game's hot polling loop pays no guard for a function's static.
shared_state shared_parts;

int64_t microseconds_since_start() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - shared().start)
        .count();
}

namespace {

// The game leaves at its next service call, within moments; only a save
// takes longer, waiting up to 5 s for another copy's lock, and is finished
// first.
constexpr auto game_exit_grace = std::chrono::seconds(10);

// ---- the game thread's side -------------------------------------------------

// The emulated processor and the key pushes it has seen; only the game
// thread touches them.
struct game_processor {
    paced_processor processor;
    uint32_t pushes_seen = 0;
};

game_processor game_cpu;

int64_t real_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - shared().start)
        .count();
}

// The processor starts when the game does; its calendar clock is the
// system's at that moment.
void start_game_processor() {
    const int64_t now = real_ns();
    const int64_t wall_now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    game_cpu.processor = start_processor(wall_now - now);
    resume_at(game_cpu.processor, now);
    game_cpu.pushes_seen = key_pushes(shared().keys);
}

void leave_if_stopped() {
    if (shared().stop.load(std::memory_order_acquire))
        throw program_stop{0};
}

// SDL may wake the main thread's wait through the display; a display that
// is gone then stops the game thread in here, never inside a save.
void push_wake_event() {
    SDL_Event event{};
    event.type = shared().wake_event;
    shared().game_waking.store(true, std::memory_order_release);
    SDL_PushEvent(&event);
    shared().game_waking.store(false, std::memory_order_release);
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
    push_wake_event();
}

void wake_presenter() {
    shared().wake_pending.store(true, std::memory_order_release);
    push_wake_event();
}

void run_game() {
    game_thread_started();
    start_game_processor();
    const int status = run_zantik_main();
    shared().game_status.store(status, std::memory_order_relaxed);
    shared().game_done.store(true, std::memory_order_release);
    wake_presenter();
}

// ---- the main thread's side ---------------------------------------------------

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
    SDL_SetWindowMinimumSize(parts.window, screen_width, 240);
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
            request_stop();
            break;
        case SDL_KEYDOWN:
            handle_key_down(event.key, parts, present);
            break;
        case SDL_TEXTINPUT:
            handle_text(event.text.text, present);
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
                deliver_pad_bytes(bytes, present);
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
int repeat_pad(window_parts& parts, present_state& present) {
    std::vector<uint8_t> bytes;
    const int wait_ms = pad_repeats(parts.pads.repeat, microseconds_since_start() / 1000, bytes);
    deliver_pad_bytes(bytes, present);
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

void request_stop() {
    shared_state& s = shared();
    {
        std::lock_guard<std::mutex> guard(s.stop_lock);
        s.stop.store(true, std::memory_order_release);
    }
    s.stop_signal.notify_all();
    stop_key_queue(s.keys);
}

// ---- the back end's functions (called on the game thread) ------------------------

// Emulated time: the steps run at once while the processor is less than a
// millisecond ahead of the real clock; then it waits for the real clock,
// or for a key, which the poll that follows finds.
void backend_run_steps(int32_t count) {
    paced_processor& processor = game_cpu.processor;
    if (!add_steps(processor, count))
        return;
    leave_if_stopped();
    wake_presenter_on_change();  // what was drawn is shown during the wait
    while (pace(processor, real_ns()) > 0) {
        const auto deadline = shared().start + std::chrono::nanoseconds(emulated_ns(processor));
        if (wait_for_push(shared().keys, game_cpu.pushes_seen, deadline)) {
            game_cpu.pushes_seen = key_pushes(shared().keys);
            leave_if_stopped();
            return;
        }
    }
}

bool backend_key_waiting() {
    leave_if_stopped();
    wake_presenter_on_change();
    game_cpu.pushes_seen = key_pushes(shared().keys);
    return key_byte_waiting(shared().keys);
}

namespace {

int read_key_byte(key_reader reader) {
    leave_if_stopped();
    wake_presenter_on_change();
    const bool waits = !key_byte_waiting(shared().keys);
    int byte = wait_key_byte(shared().keys, reader);
    if (byte < 0)
        throw program_stop{0};
    if (waits)
        resume_at(game_cpu.processor, real_ns());
    game_cpu.pushes_seen = key_pushes(shared().keys);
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

// Taken by the main thread, which shows it in the title.
void backend_report(const char* line) {
    {
        std::lock_guard<std::mutex> guard(shared().report_lock);
        shared().report = line;
    }
    wake_presenter();
}

void backend_sound_bell() {
    shared().bells.fetch_add(1, std::memory_order_release);
    ring_bell_player();
}

// The emulated PC's clock ticks in emulated time.
int32_t backend_current_time() {
    leave_if_stopped();
    wake_presenter_on_change();
    return clock_seconds(game_cpu.processor);
}

// A load of the colour registers costs the processor 2.4 ms, as the 768
// port writes did on the PC: the loads of a fade come at absolute moments,
// 2.4 ms apart in emulated time, however late a wake-up is.
void backend_registers_loaded() {
    leave_if_stopped();
    log_registers_loaded(shared().log, microseconds_since_start());
    backend_run_steps(register_load_steps);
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
        s.log.file = std::fopen(path, "wb");
        // Line by line, so that a test can read it while the game runs.
        // Windows' C runtime has no line buffering: there each call is
        // written at once.
#ifdef _WIN32
        if (s.log.file != nullptr)
            std::setvbuf(s.log.file, nullptr, _IONBF, 0);
#else
        if (s.log.file != nullptr)
            std::setvbuf(s.log.file, nullptr, _IOLBF, 0);
#endif
    }
    window_parts parts;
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
    // Gamepads where the system has them; the keyboard in any case.
    with_quiet_stderr([] { return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); });
    s.wake_event = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    watch_for_a_lost_display();

    reset_machine();
    present_state present;
    int mode_shown = graphics_mode;
    present_if_due(parts, present);  // the first, black frame at once
    start_bell_player();
    std::thread game(run_game);

    while (!s.stop.load(std::memory_order_acquire) &&
           !s.game_done.load(std::memory_order_acquire)) {
        int wait_ms = present_if_due(parts, present);
        for (int other_ms : {restore_title_when_due(parts), repeat_pad(parts, present)}) {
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
        show_report_in_title(parts);
    }

    request_stop();
    int status = wait_for_game(game);
    game_thread_ended();
    if (s.log.file != nullptr)
        std::fflush(s.log.file);
    // A game thread that never came back may still be inside SDL: leave
    // without taking SDL down under it.
    if (status < 0)
        std::_Exit(0);
    close_window(parts);
    return status;
}
