// Animated GIF files of the screen through giflib: 320 x 200 frames of
// palette indices, each with its 256 colours, at their own delays.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using gif_palette = std::array<uint8_t, 768>;  // 8-bit red, green, blue

// One frame: a rectangle of indices drawn over the frame before it, shown
// for delay_cs hundredths of a second.
struct gif_frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width x height, row by row
    size_t palette = 0;           // into gif_clip::palettes
    int delay_cs = 0;
};

struct gif_clip {
    int width = 0;
    int height = 0;
    std::vector<gif_palette> palettes;
    std::vector<gif_frame> frames;
};

// The file's bytes, looping for ever: the palette most frames use is the
// global colour table, any other a frame's own. False when giflib fails.
bool encode_gif(const gif_clip& clip, std::vector<uint8_t>& bytes);
// Encoded and written as a whole file; false with one line in error.
bool write_gif(const std::string& path, const gif_clip& clip, std::string& error);
