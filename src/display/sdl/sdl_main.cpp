// The SDL2 window: the program's main. The main thread owns the window; it
// turns SDL's key events into key bytes for the game and presents the
// emulated screen through the colour registers. The game runs on its own
// thread and reaches this file only through the back end's functions.
//
// Nothing is locked per pixel: the presenter reads the machine's atomics
// whenever the change counter moved, and the game never waits for it. The
// game thread wakes the presenter with one SDL event per change it finds,
// so a frame follows a key or a fade step at the next refresh.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/backend.h"
#include "display/machine.h"
#include "display/png_file.h"
#include "display/sdl/bell_wave.h"
#include "display/sdl/emblem.h"
#include "display/sdl/frame.h"
#include "display/sdl/key_map.h"
#include "display/sdl/key_queue.h"
#include "display/sdl/latency_log.h"
#include "display/sdl/scaling.h"
#include "display/sdl/sharp_scale.h"
#include "display/standard_palette.h"
#include "game/game_main.h"

namespace {

using steady = std::chrono::steady_clock;

// A load of all 256 colour registers took about this long on the PC
// (768 port writes): a 101-step fade then lasts a quarter of a second.
constexpr auto register_load_time = std::chrono::microseconds(2400);
constexpr double paced_refresh_hz = 60.0;
// Without a wake-up the presenter still looks at the counter this often.
constexpr int idle_check_ms = 100;
constexpr auto game_exit_grace = std::chrono::milliseconds(1000);
constexpr int bell_sample_rate = 48000;

// Everything the two threads share: atomics, the key queue and the lock
// of the stop signal.
struct shared_state {
    key_queue keys;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> bells{0};
    std::atomic<int> video_mode{19};
    std::atomic<bool> wake_pending{false};
    std::atomic<bool> game_done{false};
    std::atomic<int> game_status{0};
    std::mutex stop_lock;
    std::condition_variable stop_signal;
    Uint32 wake_event = 0;  // set before the game thread starts
    latency_log log;        // file set before the game thread starts
    steady::time_point start;
};

// Made before main starts either thread; a plain object, so that the
// game's hot polling loop pays no guard for a function's static.
shared_state shared_parts;

inline shared_state& shared() {
    return shared_parts;
}

int64_t microseconds_since_start() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - shared().start)
        .count();
}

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
    SDL_AudioDeviceID audio = 0;
};

struct present_state {
    uint32_t shown_changes = 0;
    bool forced = true;  // present even without a change (resize, expose)
    steady::time_point last_present{};
    bool presented_once = false;
};

void request_stop() {
    shared_state& s = shared();
    {
        std::lock_guard<std::mutex> guard(s.stop_lock);
        s.stop.store(true, std::memory_order_release);
    }
    s.stop_signal.notify_all();
    stop_key_queue(s.keys);
}

key_id key_from_sdl(const SDL_Keysym& sym) {
    switch (sym.scancode) {
        case SDL_SCANCODE_KP_ENTER:
            return key_id::kp_enter;
        case SDL_SCANCODE_KP_0:
            return key_id::kp_0;
        case SDL_SCANCODE_KP_1:
            return key_id::kp_1;
        case SDL_SCANCODE_KP_2:
            return key_id::kp_2;
        case SDL_SCANCODE_KP_3:
            return key_id::kp_3;
        case SDL_SCANCODE_KP_4:
            return key_id::kp_4;
        case SDL_SCANCODE_KP_5:
            return key_id::kp_5;
        case SDL_SCANCODE_KP_6:
            return key_id::kp_6;
        case SDL_SCANCODE_KP_7:
            return key_id::kp_7;
        case SDL_SCANCODE_KP_8:
            return key_id::kp_8;
        case SDL_SCANCODE_KP_9:
            return key_id::kp_9;
        case SDL_SCANCODE_KP_PERIOD:
            return key_id::kp_period;
        default:
            break;
    }
    switch (sym.sym) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
            return key_id::enter;
        case SDLK_BACKSPACE:
            return key_id::backspace;
        case SDLK_TAB:
            return key_id::tab;
        case SDLK_ESCAPE:
            return key_id::escape;
        case SDLK_UP:
            return key_id::up;
        case SDLK_DOWN:
            return key_id::down;
        case SDLK_LEFT:
            return key_id::left;
        case SDLK_RIGHT:
            return key_id::right;
        case SDLK_HOME:
            return key_id::home;
        case SDLK_END:
            return key_id::end;
        case SDLK_PAGEUP:
            return key_id::page_up;
        case SDLK_PAGEDOWN:
            return key_id::page_down;
        case SDLK_INSERT:
            return key_id::insert;
        case SDLK_DELETE:
            return key_id::del;
        case SDLK_F1:
            return key_id::f1;
        case SDLK_F2:
            return key_id::f2;
        case SDLK_F3:
            return key_id::f3;
        case SDLK_F4:
            return key_id::f4;
        case SDLK_F5:
            return key_id::f5;
        case SDLK_F6:
            return key_id::f6;
        case SDLK_F7:
            return key_id::f7;
        case SDLK_F8:
            return key_id::f8;
        case SDLK_F9:
            return key_id::f9;
        case SDLK_F10:
            return key_id::f10;
        case SDLK_F11:
            return key_id::f11;
        case SDLK_F12:
            return key_id::f12;
        default:
            return key_id::other;
    }
}

void deliver_key(const uint8_t* bytes, int count) {
    if (!push_key(shared().keys, bytes, count))
        return;  // full: dropped, as on the PC
    log_key(shared().log, microseconds_since_start(),
            machine().changes.load(std::memory_order_acquire), bytes, count);
}

void toggle_fullscreen(window_parts& parts, present_state& present) {
    bool full = (SDL_GetWindowFlags(parts.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Desktop fullscreen keeps the monitor's mode; SDL puts the window back
    // at its windowed size when it leaves.
    if (SDL_SetWindowFullscreen(parts.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::fprintf(stderr, "zantik: cannot switch fullscreen: %s\n", SDL_GetError());
    }
    present.forced = true;
}

void save_screenshot() {
    static uint8_t screen[320 * 200];
    static uint8_t registers[768];
    static uint8_t palette[768];
    static std::vector<uint8_t> shot(static_cast<size_t>(shot_width) * shot_height);
    copy_registers(registers);
    copy_screen(screen);
    enlarge_for_shot(screen, shot.data());
    registers_to_rgb8(registers, palette);
    std::string path = reserve_shot_name(".");
    std::string error;
    if (path.empty()) {
        std::fprintf(stderr, "zantik: no free screenshot name in the current folder\n");
    } else if (!write_indexed_png(path, shot_width, shot_height, shot.data(), palette, error)) {
        std::fprintf(stderr, "zantik: cannot save %s: %s\n", path.c_str(), error.c_str());
        std::remove(path.c_str());
    }
}

// Whether a keypad digit or point brings its character (Num Lock on). SDL
// learns of Num Lock only from key presses and focus changes, so a lock
// switched by another program leaves its flag stale; the desktop's own
// answer is whether the text input for the key follows it, which SDL
// queues together with the key-down.
bool keypad_gives_text(key_id key, Uint16 mod) {
    bool keypad_character =
        (key >= key_id::kp_0 && key <= key_id::kp_9) || key == key_id::kp_period;
    if (!keypad_character)
        return (mod & KMOD_NUM) != 0;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        return next.type == SDL_TEXTINPUT;
    }
    return false;
}

void handle_key_down(const SDL_KeyboardEvent& key, window_parts& parts, present_state& present) {
    key_press press;
    press.key = key_from_sdl(key.keysym);
    press.alt = (key.keysym.mod & KMOD_ALT) != 0;
    press.num_lock = keypad_gives_text(press.key, key.keysym.mod);
    press.repeat = key.repeat != 0;
    key_result result = map_key_down(press);
    if (result.count > 0)
        deliver_key(result.bytes, result.count);
    if (result.action == window_action::toggle_fullscreen)
        toggle_fullscreen(parts, present);
    if (result.action == window_action::screenshot)
        save_screenshot();
}

void handle_text(const char* text) {
    uint8_t chars[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    int count = map_text_input(text, chars, static_cast<int>(sizeof chars));
    for (int i = 0; i < count; ++i)
        deliver_key(&chars[i], 1);
}

// ---- presenting ---------------------------------------------------------------------

// A display with a refresh rate gets the graphics card, which waits for the
// refresh at every present. One without (a virtual or remote display) has
// no refresh to wait for: the picture is drawn on the processor into the
// window's surface, which starts at once, where a graphics driver would
// first load its shader compiler. SDL_RENDER_DRIVER, where set, chooses
// a renderer all the same.
bool make_renderer(window_parts& parts) {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(parts.window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        parts.refresh_hz = mode.refresh_rate;
    }
    if (parts.refresh_hz > 0) {
        parts.renderer = SDL_CreateRenderer(
            parts.window, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    } else if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) {
        // SDL_RENDER_DRIVER asks for a renderer by name: it gets it.
        parts.renderer = SDL_CreateRenderer(parts.window, -1, SDL_RENDERER_TARGETTEXTURE);
    }
    if (parts.renderer == nullptr) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_GetWindowSurface(parts.window) != nullptr) {
            parts.surface_mode = true;
            if (shared().log.file != nullptr) {
                std::fprintf(shared().log.file, "renderer surface refresh %g vsync 0\n",
                             parts.refresh_hz);
            }
            return true;
        }
        parts.renderer = SDL_CreateRenderer(parts.window, -1, 0);
    }
    if (parts.renderer == nullptr)
        return false;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(parts.renderer, &info);
    parts.targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    parts.vsync = parts.refresh_hz > 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (shared().log.file != nullptr) {
        std::fprintf(shared().log.file, "renderer %s refresh %g vsync %d\n", info.name,
                     parts.refresh_hz, parts.vsync ? 1 : 0);
    }
    parts.max_texture_w = info.max_texture_width > 0 ? info.max_texture_width : 16384;
    parts.max_texture_h = info.max_texture_height > 0 ? info.max_texture_height : 16384;
    parts.screen = SDL_CreateTexture(parts.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, 320, 200);
    if (parts.screen == nullptr)
        return false;
    SDL_SetTextureScaleMode(parts.screen, SDL_ScaleModeNearest);
    return true;
}

// The whole-multiple enlargement, made again when the multiples change.
SDL_Texture* enlarged_texture(window_parts& parts, int w, int h) {
    if (parts.enlarged != nullptr && parts.enlarged_w == w && parts.enlarged_h == h) {
        return parts.enlarged;
    }
    if (parts.enlarged != nullptr)
        SDL_DestroyTexture(parts.enlarged);
    parts.enlarged =
        SDL_CreateTexture(parts.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    parts.enlarged_w = parts.enlarged != nullptr ? w : 0;
    parts.enlarged_h = parts.enlarged != nullptr ? h : 0;
    if (parts.enlarged != nullptr)
        SDL_SetTextureScaleMode(parts.enlarged, SDL_ScaleModeLinear);
    return parts.enlarged;
}

// On the processor: the rows that changed, scaled, into the window's
// surface, and only those rows sent to the desktop. full: everything, bars
// included (a new size, an uncovered window).
void draw_into_surface(window_parts& parts, const uint8_t* screen, const uint32_t* colours,
                       bool full) {
    SDL_Surface* surface = SDL_GetWindowSurface(parts.window);  // new after a resize
    if (surface == nullptr)
        return;
    picture_layout layout = layout_picture(surface->w, surface->h);
    const screen_rect& r = layout.shown;
    scaled_picture& picture = parts.picture;
    if (r.w != picture.width || r.h != picture.height) {
        resize_scaled_picture(picture, r.w, r.h, layout.scale_x, layout.scale_y);
    }
    // A new surface (after a resize) holds nothing yet.
    if (surface != parts.last_surface || r.x != parts.picture_place.x ||
        r.y != parts.picture_place.y)
        full = true;
    parts.last_surface = surface;
    parts.picture_place = r;
    parts.runs.clear();
    update_scaled_picture(picture, screen, colours, parts.runs);
    if (full) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        parts.runs.assign(1, {0, r.h});
    }
    if (parts.runs.empty())
        return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    std::vector<SDL_Rect> rects;
    for (const auto& run : parts.runs) {
        int rows = run.second - run.first;
        auto* target = static_cast<uint8_t*>(surface->pixels) +
                       static_cast<size_t>(r.y + run.first) * surface->pitch +
                       static_cast<size_t>(r.x) * surface->format->BytesPerPixel;
        const uint32_t* source = picture.pixels.data() + static_cast<size_t>(run.first) * r.w;
        SDL_ConvertPixels(r.w, rows, SDL_PIXELFORMAT_ARGB8888, source, r.w * 4,
                          surface->format->format, target, surface->pitch);
        rects.push_back({r.x, r.y + run.first, r.w, rows});
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (full) {
        SDL_UpdateWindowSurface(parts.window);
    } else {
        SDL_UpdateWindowSurfaceRects(parts.window, rects.data(), static_cast<int>(rects.size()));
    }
}

// On the graphics card: the screen enlarged by whole multiples (nearest
// neighbour) into a render target, which is then smoothed to its place.
void draw_scaled_by_card(window_parts& parts, const uint8_t* screen, const uint32_t* colours,
                         const picture_layout& layout) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(parts.screen, nullptr, &pixels, &pitch) == 0) {
        screen_to_argb(screen, colours, static_cast<uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(parts.screen);
    }
    int big_w = 320 * layout.scale_x;
    int big_h = 200 * layout.scale_y;
    SDL_Texture* big = nullptr;
    bool exact = layout.shown.w == big_w && layout.shown.h == big_h;
    if (!exact && parts.targets && big_w <= parts.max_texture_w && big_h <= parts.max_texture_h) {
        big = enlarged_texture(parts, big_w, big_h);
    }
    SDL_Rect shown{layout.shown.x, layout.shown.y, layout.shown.w, layout.shown.h};
    if (big != nullptr && SDL_SetRenderTarget(parts.renderer, big) == 0) {
        SDL_RenderCopy(parts.renderer, parts.screen, nullptr, nullptr);
        SDL_SetRenderTarget(parts.renderer, nullptr);
        SDL_SetRenderDrawColor(parts.renderer, 0, 0, 0, 255);
        SDL_RenderClear(parts.renderer);
        SDL_RenderCopy(parts.renderer, big, nullptr, &shown);
    } else {
        // An exact multiple (or no render targets): nearest neighbour only.
        SDL_RenderCopy(parts.renderer, parts.screen, nullptr, &shown);
    }
}

void draw_frame(window_parts& parts, bool full) {
    static uint8_t screen[320 * 200];
    static uint8_t registers[768];
    static uint32_t colours[256];
    copy_registers(registers);
    copy_screen(screen);
    registers_to_argb(registers, colours);
    if (parts.surface_mode) {
        draw_into_surface(parts, screen, colours, full);
        return;
    }
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(parts.renderer, &out_w, &out_h);
    picture_layout layout = layout_picture(out_w, out_h);
    SDL_SetRenderDrawColor(parts.renderer, 0, 0, 0, 255);
    SDL_RenderClear(parts.renderer);  // the black bars
    draw_scaled_by_card(parts, screen, colours, layout);
    SDL_RenderPresent(parts.renderer);
}

std::chrono::microseconds frame_interval(const window_parts& parts) {
    double hz = parts.refresh_hz > 0 ? parts.refresh_hz : paced_refresh_hz;
    auto interval = std::chrono::microseconds(static_cast<int64_t>(1e6 / hz));
    // With vsync the present itself waits for the refresh; the margin keeps
    // a frame per refresh where the driver ignores vsync.
    if (parts.vsync)
        interval -= std::chrono::microseconds(3000);
    return interval;
}

// Presents when the machine changed (or a present is forced) and the last
// frame is at least one refresh old; otherwise tells how long to wait.
int present_if_due(window_parts& parts, present_state& present) {
    if (shared().video_mode.load(std::memory_order_relaxed) == 3)
        return idle_check_ms;
    uint32_t changes = machine().changes.load(std::memory_order_acquire);
    if (changes == present.shown_changes && !present.forced)
        return idle_check_ms;
    auto now = steady::now();
    auto due = present.last_present + frame_interval(parts);
    if (present.presented_once && now < due) {
        auto wait = std::chrono::duration_cast<std::chrono::microseconds>(due - now).count();
        return static_cast<int>((wait + 999) / 1000);
    }
    bool full = present.forced;
    present.forced = false;
    present.shown_changes = changes;
    present.last_present = now;
    int64_t draw_start = microseconds_since_start();
    draw_frame(parts, full);
    int64_t done = microseconds_since_start();
    if (!present.presented_once) {
        present.presented_once = true;
        if (shared().log.file != nullptr) {
            std::fprintf(shared().log.file, "first_present %lld\n", static_cast<long long>(done));
        }
    }
    log_present(shared().log, done, changes, done - draw_start);
    return 0;
}

// ---- the icon and the bell ------------------------------------------------------

std::vector<uint8_t> read_whole_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void set_emblem_icon(SDL_Window* window) {
    std::vector<uint8_t> picture = read_whole_file("pxqlogo.pic");
    if (picture.empty())
        return;
    uint8_t registers[768];
    if (!decode_palette_file(read_whole_file("pxqstnd.pal"), registers)) {
        standard_palette(registers);
    }
    emblem_picture emblem;
    if (!decode_emblem(picture, registers, emblem))
        return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(emblem.argb.data(), emblem.width, emblem.height, 32,
                                           emblem.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void fill_audio(void*, Uint8* stream, int length) {
    static bell_voice voice;  // only the audio thread touches it
    fill_bell_samples(voice, shared().bells.load(std::memory_order_acquire),
                      reinterpret_cast<int16_t*>(stream), length / 2, bell_sample_rate);
}

SDL_AudioDeviceID open_audio_device() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want{};
    want.freq = bell_sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill_audio;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the device wants, so the
    // callback always fills 48 kHz mono 16-bit samples.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device != 0)
        SDL_PauseAudioDevice(device, 0);
    return device;
}

// Runs work with stderr sent nowhere: the libraries below SDL tell there
// that they found no sound card or no Wayland desktop, which SDL reports
// to us anyway.
template <typename Work>
auto with_quiet_stderr(Work work) {
    std::fflush(stderr);
    int saved_stderr = ::dup(2);
    int null_fd = ::open("/dev/null", O_WRONLY);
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

// Without a sound card the game is silent.
SDL_AudioDeviceID open_bell_audio() {
    return with_quiet_stderr(open_audio_device);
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

void close_window(window_parts& parts) {
    if (parts.audio != 0)
        SDL_CloseAudioDevice(parts.audio);
    if (parts.enlarged != nullptr)
        SDL_DestroyTexture(parts.enlarged);
    if (parts.screen != nullptr)
        SDL_DestroyTexture(parts.screen);
    if (parts.renderer != nullptr)
        SDL_DestroyRenderer(parts.renderer);
    if (parts.window != nullptr)
        SDL_DestroyWindow(parts.window);
    SDL_Quit();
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
        default:
            if (event.type == shared().wake_event) {
                // An exchange, so that the game's changes before its wake-up
                // are seen by the present that follows.
                shared().wake_pending.exchange(false, std::memory_order_acq_rel);
            }
            break;
    }
}

// Follows the game's video mode: 3 hides the window, 19 shows it.
void follow_video_mode(window_parts& parts, present_state& present, int& mode_shown) {
    int mode = shared().video_mode.load(std::memory_order_relaxed);
    if (mode == mode_shown)
        return;
    mode_shown = mode;
    if (mode == 3) {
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

int backend_read_key() {
    leave_if_stopped();
    wake_presenter_on_change();
    int byte = wait_key_byte(shared().keys);
    if (byte < 0)
        throw program_stop{0};
    return byte;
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

int main() {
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
