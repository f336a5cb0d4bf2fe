/*
 * Works out rectangles only: where the picture lies in an output and where the window lies on the
 * desktop. The two layout functions give the shown area and its scales. For the first window,
 * first_window_fit_step tells when the frame is known, framed_window_place gives the place that
 * allows for it, and window_off_its_place decides whether the window must be moved there.
 */
#include "display/backends/window/scaling.h"

#include <algorithm>

#include "display/platform/machine_sizes.h"

namespace {

int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

picture_layout layout_picture(int width, int height) {
    picture_layout layout;
    // No output, no picture: an empty area with both scales at 1.
    if (width <= 0 || height <= 0)
        return layout;
    screen_rect& r = layout.shown;
    // Largest 4:3 area inside the output, rounded to the nearest pixel.
    if (static_cast<long>(width) * 3 >= static_cast<long>(height) * 4) {
        r.h = height;
        // Adding 1 before dividing by 3 rounds to the nearest pixel; the minimum keeps the
        // rounding from passing the output's width.
        r.w = std::min(width, (height * 4 + 1) / 3);
    } else {
        r.w = width;
        r.h = std::min(height, (width * 3 + 2) / 4);
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    // Rounded up, so the smoothing step only ever shrinks. An output of 1920 x 1080 shows 1440 x
    // 1080, 4.5 by 5.4 times the screen, and gets scales 5 and 6.
    layout.scale_x = std::max(1, ceil_div(r.w, screen_width));
    layout.scale_y = std::max(1, ceil_div(r.h, screen_height));
    return layout;
}

picture_layout layout_sharp_picture(int width, int height) {
    picture_layout layout;
    // r for c is c * 1.2 rounded; each step up must fit both ways.
    auto rows_of = [](int columns) { return (columns * 6 + 2) / 5; };
    int c = 1;
    // At 1920 x 1080, c = 4 gives 1280 x 1000; c = 5 would need 1200 rows, so it stops at 4 by 5.
    while (screen_width * (c + 1) <= width && screen_height * rows_of(c + 1) <= height)
        ++c;
    const int r = rows_of(c);
    layout.scale_x = c;
    layout.scale_y = r;
    layout.shown.w = screen_width * c;
    layout.shown.h = screen_height * r;
    // Negative when the output is smaller than the picture at 1 by 1, which is then centred with
    // its edges outside.
    layout.shown.x = (width - layout.shown.w) / 2;
    layout.shown.y = (height - layout.shown.h) / 2;
    return layout;
}

bool restored_window_place(const screen_rect& remembered, const std::vector<screen_rect>& usable,
                           screen_rect& place) {
    place = remembered;
    for (const screen_rect& area : usable) {
        // Right and bottom edges are exclusive, so a corner on the border of two adjoining screens
        // belongs to one of them only.
        if (remembered.x < area.x || remembered.y < area.y || remembered.x >= area.x + area.w ||
            remembered.y >= area.y + area.h)
            continue;
        place.w = std::min(remembered.w, area.w);
        place.h = std::min(remembered.h, area.h);
        // Needs the size already cut. The corner is inside, so the window only moves left or up:
        // at x 1500 and 960 wide on a 1920 wide area it goes to 960.
        place.x = std::min(remembered.x, area.x + area.w - place.w);
        place.y = std::min(remembered.y, area.y + area.h - place.h);
        return true;
    }
    if (!usable.empty()) {
        place.w = std::min(remembered.w, usable[0].w);
        place.h = std::min(remembered.h, usable[0].h);
    }
    return false;
}

window_size initial_window_size(int usable_w, int usable_h) {
    int k = 3;
    while (k > 1 && (screen_width * k > usable_w || 240 * k > usable_h))
        --k;
    return {screen_width * k, 240 * k};
}

screen_rect framed_window_place(const screen_rect& usable, const window_frame& frame) {
    const int room_w = usable.w - frame.left - frame.right;
    const int room_h = usable.h - frame.top - frame.bottom;
    const window_size size = initial_window_size(room_w, room_h);
    return {usable.x + frame.left + (room_w - size.w) / 2,
            usable.y + frame.top + (room_h - size.h) / 2, size.w, size.h};
}

window_fit_step first_window_fit_step(const first_window_now& now) {
    // Tested before the frame, so that the wait ends even if the frame stays all 0.
    if (now.client.w != now.first.w || now.client.h != now.first.h || now.fullscreen ||
        now.waited_too_long || !now.frame_told)
        return window_fit_step::leave;
    const window_frame& f = now.frame;
    if (f.top == 0 && f.left == 0 && f.bottom == 0 && f.right == 0)
        return window_fit_step::wait;
    return window_fit_step::frame_known;
}

bool window_off_its_place(const screen_rect& client, const window_frame& frame,
                          const screen_rect& usable, const screen_rect& place) {
    // The position counts only through these bounds: a window of the right size, wholly inside
    // with its frame, is left where it is.
    const bool inside = client.x - frame.left >= usable.x && client.y - frame.top >= usable.y &&
                        client.x + client.w + frame.right <= usable.x + usable.w &&
                        client.y + client.h + frame.bottom <= usable.y + usable.h;
    return !inside || client.w != place.w || client.h != place.h;
}
