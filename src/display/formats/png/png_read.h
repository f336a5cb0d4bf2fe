// Reading PNG files of any kind into palette indices or 8-bit colours.
// Built to take any bytes at all: a damaged or hostile file gives false and
// a one-line reason, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct decoded_png {
    int width = 0;
    int height = 0;
    // An indexed PNG keeps its indices, one byte a pixel, row by row; any
    // other PNG becomes red, green, blue bytes, row by row, with
    // transparency laid over black.
    bool indexed = false;
    std::vector<uint8_t> pixels;
    // As the file states them: bit depth, colour type (libpng's numbers),
    // whether it has a tRNS chunk, and its PLTE entries as 8-bit red,
    // green, blue (empty without one).
    int bit_depth = 0;
    int colour_type = -1;
    bool transparency = false;
    std::vector<uint8_t> palette;
};

// Red, green, blue bytes row by row for any decoded PNG: an indexed one
// through its palette (an index without an entry is black).
std::vector<uint8_t> png_rgb(const decoded_png& image);

// Images wider or taller than max_side are refused before their pixels are
// read.
bool read_png_memory(const uint8_t* data, size_t size, int max_side, decoded_png& image,
                     std::string& error);
bool read_png_file(const std::string& path, int max_side, decoded_png& image, std::string& error);
