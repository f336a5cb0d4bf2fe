// Presenting: the renderer (or, without a refresh rate, the window's
// surface), drawing the emulated screen into it, pacing the frames to the
// refresh, and switching fullscreen.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "display/backends/sdl/sdl_window.h"
#include "display/backends/window/frame_pacing.h"
#include "display/backends/window/latency_log.h"
#include "display/backends/window/scaling.h"
#include "display/backends/window/sharp_scale.h"
#include "display/backends/window/window_settings.h"
#include "display/formats/argb_pixels.h"
#include "display/platform/machine.h"

namespace {

constexpr double paced_refresh_hz = 60.0;
// Nothing to present: wait for an event (the game's wake-up among them)
// however long it takes.
constexpr int wait_for_events = -1;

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

// The picture's place by the player's choice: the whole window at 4:3, or
// sharp whole steps.
picture_layout layout_in_force(int width, int height) {
    return window_settings().window.scaling == window_scaling::sharp
               ? layout_sharp_picture(width, height)
               : layout_picture(width, height);
}

// On the processor: the rows that changed, scaled, into the window's
// surface, and only those rows sent to the desktop. full: everything, bars
// included (a new size, an uncovered window).
void draw_into_surface(window_parts& parts, const uint8_t* screen, const uint32_t* colours,
                       bool full) {
    SDL_Surface* surface = SDL_GetWindowSurface(parts.window);  // new after a resize
    if (surface == nullptr)
        return;
    picture_layout layout = layout_in_force(surface->w, surface->h);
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
    int big_w = screen_width * layout.scale_x;
    int big_h = screen_height * layout.scale_y;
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

void draw_frame(window_parts& parts, const uint8_t* screen, const uint32_t* colours, bool full) {
    if (parts.surface_mode) {
        draw_into_surface(parts, screen, colours, full);
        return;
    }
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(parts.renderer, &out_w, &out_h);
    picture_layout layout = layout_in_force(out_w, out_h);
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

}  // namespace

void toggle_fullscreen(window_parts& parts, present_state& present) {
    bool full = (SDL_GetWindowFlags(parts.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Desktop fullscreen keeps the monitor's mode; SDL puts the window back
    // at its windowed size when it leaves.
    if (SDL_SetWindowFullscreen(parts.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::fprintf(stderr, "zantik: cannot switch fullscreen: %s\n", SDL_GetError());
    }
    present.forced = true;
}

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
            log_renderer(threads().log, "surface", parts.refresh_hz, false);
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
    log_renderer(threads().log, info.name, parts.refresh_hz, parts.vsync);
    parts.max_texture_w = info.max_texture_width > 0 ? info.max_texture_width : 16384;
    parts.max_texture_h = info.max_texture_height > 0 ? info.max_texture_height : 16384;
    parts.screen = SDL_CreateTexture(parts.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
    if (parts.screen == nullptr)
        return false;
    SDL_SetTextureScaleMode(parts.screen, SDL_ScaleModeNearest);
    return true;
}
// Presents when the machine changed (or a present is forced) and the last
// frame is at least one refresh old, or the game answered a key; a picture
// that changes no pixel is no frame (frame_pacing.h). Otherwise tells how
// long to wait (wait_for_events: until an event comes).
int present_if_due(window_parts& parts, present_state& present) {
    if (threads().video_mode.load(std::memory_order_relaxed) == text_mode)
        return wait_for_events;
    key_answers answers;
    answers.answering = threads().answering.load(std::memory_order_acquire);
    answers.done = threads().answers_done.load(std::memory_order_acquire);
    const uint32_t changes = machine().changes.load(std::memory_order_acquire);
    const int64_t now = microseconds_since_start();
    int64_t wait_us = 0;
    switch (
        next_present_step(present, changes, answers, now, frame_interval(parts).count(), wait_us)) {
        case present_step::idle:
            return wait_for_events;
        case present_step::wait_for_slot:
            return static_cast<int>((wait_us + 999) / 1000);
        case present_step::build:
            break;
    }
    present_due_answers(present, answers);
    static uint8_t screen[screen_size];
    static uint8_t registers[register_block_size];
    static uint32_t colours[256];
    copy_registers(registers);
    copy_screen(screen);
    registers_to_argb(registers, colours);
    const bool full = present.forced;
    const bool frame = take_picture(present, screen, colours, changes, now);
    if (!frame && !full)
        return wait_for_events;  // no pixel changed: nothing to send, the pacing goes on
    present.forced = false;
    const int64_t draw_start = microseconds_since_start();
    draw_frame(parts, screen, colours, full);
    const int64_t done = microseconds_since_start();
    if (!present.drawn_once) {
        present.drawn_once = true;
        log_first_present(threads().log, done);
    }
    if (frame)
        log_present(threads().log, done, changes, done - draw_start);
    return 0;
}
