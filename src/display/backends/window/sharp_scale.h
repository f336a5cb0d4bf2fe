// The picture's enlargement done on the processor, for renderers without a
// graphics card: the same result as enlarging by whole multiples with
// nearest neighbour and then smoothing to the shown size, in one pass that
// blends at most two neighbouring pixels and only at their edges.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// One shown column (or row): the source pixel(s) it comes from and the
// weight of the second one, 0..256.
struct scale_tap {
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t weight = 0;
};

// The taps for shown pixels along one side: source pixels enlarged scale
// times, then smoothed to shown pixels (linear, sampled at pixel centres).
std::vector<scale_tap> sharp_scale_taps(int source, int scale, int shown);

// The shown picture kept between frames, so that a frame redoes only the
// rows whose screen rows or colours changed.
struct scaled_picture {
    int width = 0;
    int height = 0;
    std::vector<scale_tap> columns;
    std::vector<scale_tap> rows;
    std::vector<uint32_t> across;  // each screen row scaled across: width x 200
    std::vector<uint32_t> pixels;  // width x height
    std::vector<uint8_t> last_screen;
    std::vector<uint32_t> last_colours;
    bool valid = false;
};

// A picture of shown width x height from 320 x 200 enlarged by the whole
// multiples scale_x, scale_y; everything to be drawn anew.
void resize_scaled_picture(scaled_picture& picture, int width, int height, int scale_x,
                           int scale_y);

// Brings the picture up to date with the screen's indices and the 256
// colours; appends the runs [first, end) of shown rows that changed.
void update_scaled_picture(scaled_picture& picture, const uint8_t* screen_320x200,
                           const uint32_t* colours_256, std::vector<std::pair<int, int>>& runs);
