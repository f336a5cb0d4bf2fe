// The first window with its frame: SDL makes it at the largest size that
// fits the usable area without a frame, and the desktop tells the frame's
// size only once the window is shown (on X11 a property the window manager
// sets; SDL reads it with the events). The main loop asks on each round
// until the frame is known; then the window takes the largest size that
// fits with it and is centred, once. A window the player or the desktop
// has already resized or made fullscreen is left as it is, and so is one
// on a desktop that tells no frame.
#include <SDL.h>

#include "display/backends/sdl/sdl_window.h"
#include "display/backends/window/scaling.h"

namespace {

// How long the window waits to learn its frame: window managers tell it
// within moments of the window showing; one that never does has none.
constexpr auto frame_wait = std::chrono::seconds(10);

}  // namespace

void start_fitting_the_window(window_parts& parts) {
    SDL_GetWindowSize(parts.window, &parts.first_w, &parts.first_h);
    parts.fit_until = steady::now() + frame_wait;
    parts.fitting = true;
}

void start_placing_the_window(window_parts& parts, int x, int y) {
    parts.wanted_x = x;
    parts.wanted_y = y;
    parts.fit_until = steady::now() + frame_wait;
    parts.placing = true;
}

// A remembered place is the window's own (its client area, as SDL tells
// it); a desktop may take a new window's place as its frame's and put it
// off by the frame. Once the frame is known the window is moved there
// again, once: a window shown already is placed by its client area.
void place_the_window_in_its_frame(window_parts& parts) {
    window_frame frame;
    const bool told = SDL_GetWindowBordersSize(parts.window, &frame.top, &frame.left, &frame.bottom,
                                               &frame.right) == 0;
    if (told && frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0 &&
        steady::now() <= parts.fit_until)
        return;  // not known yet
    parts.placing = false;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(parts.window, &x, &y);
    if (x != parts.wanted_x || y != parts.wanted_y)
        SDL_SetWindowPosition(parts.window, parts.wanted_x, parts.wanted_y);
    parts.first_place.x = parts.wanted_x;
    parts.first_place.y = parts.wanted_y;
}

void fit_the_window_to_its_frame(window_parts& parts) {
    if (parts.placing)
        place_the_window_in_its_frame(parts);
    if (!parts.fitting)
        return;
    first_window_now now;
    now.first = {parts.first_w, parts.first_h};
    SDL_GetWindowSize(parts.window, &now.client.w, &now.client.h);
    now.fullscreen = (SDL_GetWindowFlags(parts.window) & SDL_WINDOW_FULLSCREEN) != 0;
    now.waited_too_long = steady::now() > parts.fit_until;
    window_frame& frame = now.frame;
    now.frame_told = SDL_GetWindowBordersSize(parts.window, &frame.top, &frame.left, &frame.bottom,
                                              &frame.right) == 0;
    const window_fit_step step = first_window_fit_step(now);
    if (step == window_fit_step::wait)
        return;
    parts.fitting = false;
    if (step == window_fit_step::leave)
        return;
    SDL_Rect area{};
    const int display = SDL_GetWindowDisplayIndex(parts.window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0)
        return;
    const screen_rect usable{area.x, area.y, area.w, area.h};
    const screen_rect place = framed_window_place(usable, frame);
    SDL_GetWindowPosition(parts.window, &now.client.x, &now.client.y);
    parts.first_place.x = now.client.x;
    parts.first_place.y = now.client.y;
    if (!window_off_its_place(now.client, frame, usable, place))
        return;
    SDL_SetWindowSize(parts.window, place.w, place.h);
    SDL_SetWindowPosition(parts.window, place.x, place.y);
    parts.first_place.width = place.w;
    parts.first_place.height = place.h;
    parts.first_place.x = place.x;
    parts.first_place.y = place.y;
}
