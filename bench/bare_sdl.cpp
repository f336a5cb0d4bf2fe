// The bare SDL2 program the window benchmark measures the game against:
// the shortest path from a key to changed pixels on this stack. A 320 x 200
// buffer of palette colours, shown at 960 x 720 through the window's
// surface as the game does without a refresh rate; every key-down changes
// one block of it, which is scaled into the surface and sent at once.
// Closes on the window's close or Escape.
//   build/bench/bare_sdl
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int screen_w = 320;
constexpr int screen_h = 200;
constexpr int block = 16;  // one block of 16 x 16 screen pixels per key

struct bare_window {
    SDL_Window* window = nullptr;
    std::vector<uint32_t> screen = std::vector<uint32_t>(screen_w * screen_h, 0xFF606060u);
};

// Scales the screen rectangle (x, y, w, h) into the surface, nearest
// neighbour, and sends those rows of the window.
void show(bare_window& bare, int x, int y, int w, int h, bool all) {
    SDL_Surface* surface = SDL_GetWindowSurface(bare.window);
    if (surface == nullptr)
        return;
    const int top = y * surface->h / screen_h;
    const int bottom = (y + h) * surface->h / screen_h;
    const int left = x * surface->w / screen_w;
    const int right = (x + w) * surface->w / screen_w;
    SDL_LockSurface(surface);
    for (int row = top; row < bottom; ++row) {
        auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                   static_cast<size_t>(row) * surface->pitch);
        const uint32_t* source = bare.screen.data() + row * screen_h / surface->h * screen_w;
        for (int column = left; column < right; ++column)
            target[column] = source[column * screen_w / surface->w];
    }
    SDL_UnlockSurface(surface);
    if (all) {
        SDL_UpdateWindowSurface(bare.window);
        return;
    }
    // Whole rows, as the game sends them.
    SDL_Rect rows{0, top, surface->w, bottom - top};
    SDL_UpdateWindowSurfaceRects(bare.window, &rows, 1);
}

// Key number n turns block n (left to right, top to bottom) white or back.
void change_block(bare_window& bare, int n) {
    const int across = screen_w / block;
    const int cell = n % (across * (screen_h / block));
    const int x = cell % across * block;
    const int y = cell / across * block;
    const uint32_t colour =
        (n / (across * (screen_h / block))) % 2 == 0 ? 0xFFFFFFFFu : 0xFF606060u;
    for (int row = y; row < y + block; ++row)
        for (int column = x; column < x + block; ++column)
            bare.screen[row * screen_w + column] = colour;
    show(bare, x, y, block, block, false);
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    // The window's own surface, sent by the X server's shared memory, as
    // the game has it without a refresh rate: no renderer behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bare_window bare;
    bare.window =
        SDL_CreateWindow("bare_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, 0);
    if (bare.window == nullptr) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    show(bare, 0, 0, screen_w, screen_h, true);
    int keys = 0;
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0)
            break;
        if (event.type == SDL_QUIT)
            break;
        if (event.type == SDL_KEYDOWN) {
            if (event.key.keysym.sym == SDLK_ESCAPE)
                break;
            change_block(bare, keys++);
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            show(bare, 0, 0, screen_w, screen_h, true);
    }
    SDL_DestroyWindow(bare.window);
    SDL_Quit();
    return 0;
}
