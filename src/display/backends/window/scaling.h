// Where the 320 x 200 picture goes in a window. The PC showed it at 4:3,
// each pixel 1.2 times as tall as wide. To stay sharp at any size it is
// first enlarged by whole multiples (nearest neighbour) to at least the
// size it is shown at, then brought to that size with smoothing, which
// only softens the edges between pixels.
#pragma once

#include <vector>

struct screen_rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct picture_layout {
    screen_rect shown;  // the 4:3 area, centred; black bars around it
    int scale_x = 1;    // the intermediate picture is 320 * scale_x
    int scale_y = 1;    // by 200 * scale_y
};

// For an output of width x height pixels (the renderer's, not the
// window's, so that HiDPI screens get all their pixels).
picture_layout layout_picture(int width, int height);

// The choice "sharp": every screen pixel the same whole number of window
// pixels, c wide and r tall with r / c as near the PC's 1.2 as whole
// numbers go (1 1, 2 2, 3 4, 4 5, 5 6, ...), the largest that fits;
// centred, black around it. At least 1 1.
picture_layout layout_sharp_picture(int width, int height);

struct window_size {
    int w = 0;
    int h = 0;
};

// The first window: 960 x 720, or the largest 320k x 240k that fits the
// desktop's usable area when that one does not (320 x 240 at least).
window_size initial_window_size(int usable_w, int usable_h);

// Where a window remembered at `remembered` (its client area) opens on
// the desktop's usable areas now: as it was when it fits inside one; else
// in the area holding its top left corner, made no larger than that area
// and moved inside it; false when no area holds that corner (the screens
// changed): the window is then centred at its remembered size, as far as
// the first area allows.
bool restored_window_place(const screen_rect& remembered, const std::vector<screen_rect>& usable,
                           screen_rect& place);

// The frame the desktop puts around a window, in pixels on each side.
struct window_frame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The first window's client area once its frame is known: the largest
// 320k x 240k that fits the usable area with the frame (320 x 240 at
// least), centred in it with the frame.
screen_rect framed_window_place(const screen_rect& usable, const window_frame& frame);

// The first window on a round of the main loop while its frame is awaited
// (sdl_window_fit.cpp), as the desktop tells it.
struct first_window_now {
    window_size first;        // its size when it was made
    screen_rect client;       // where it is now, without its frame
    bool fullscreen = false;  // made fullscreen meanwhile
    bool frame_told = true;   // false: the desktop tells no frame
    window_frame frame;       // all 0 while not known yet
    bool waited_too_long = false;
};

enum class window_fit_step {
    wait,         // ask again on the next round
    leave,        // the window stays as it is, for good
    frame_known,  // fit it to its frame once (window_off_its_place)
};

// A window the player or the desktop has resized or made fullscreen is
// left as it is, and so is one on a desktop that tells no frame or has
// not told it within the wait.
window_fit_step first_window_fit_step(const first_window_now& now);

// Whether the window, with its frame, is elsewhere than place or reaches
// out of the usable area: it is then given place.
bool window_off_its_place(const screen_rect& client, const window_frame& frame,
                          const screen_rect& usable, const screen_rect& place);
