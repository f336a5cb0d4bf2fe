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
    if (width <= 0 || height <= 0)
        return layout;
    screen_rect& r = layout.shown;
    // Largest 4:3 area inside the output, rounded to the nearest pixel.
    if (static_cast<long>(width) * 3 >= static_cast<long>(height) * 4) {
        r.h = height;
        r.w = std::min(width, (height * 4 + 1) / 3);
    } else {
        r.w = width;
        r.h = std::min(height, (width * 3 + 2) / 4);
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    layout.scale_x = std::max(1, ceil_div(r.w, screen_width));
    layout.scale_y = std::max(1, ceil_div(r.h, screen_height));
    return layout;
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
