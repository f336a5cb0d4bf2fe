// The game's palette and picture files, as bytes.
//
// Palette file: 256 entries of three 16-bit little-endian words (red,
// green, blue), register 0 first; the low byte is the 6-bit intensity, the
// high byte is written 0.
//
// Picture file: a leading block of the palette file's size that readers
// skip (written as a copy of the palette file), the width word, the height
// word, then one pixel word per pixel, column by column, each column top
// to bottom; the low byte is the palette index, the high byte is written 0.
//
// Readers take the low byte of every word and nothing else. These routines
// only turn bytes into values and back: the game reads its files through
// the services, the tools and the window's icon through whole-file reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/platform/machine_sizes.h"

constexpr int palette_file_size = 2 * register_block_size;
constexpr int picture_header_size = palette_file_size + 4;
constexpr int picture_max_side = 255;

// The low bytes of the complete words in bytes[0..size), register by
// register, as they stand (not limited to 6 bits); registers the bytes do
// not reach are 0. Returns how many registers the bytes held.
int palette_registers(const uint8_t* bytes, size_t size, uint8_t* registers_768);

// The low bytes of the width and height words; false when the bytes end
// before them.
bool picture_size(const uint8_t* bytes, size_t size, int& width, int& height);
// Where the word of the pixel in column x, row y starts.
inline size_t picture_pixel_offset(int x, int y, int height) {
    return picture_header_size + 2 * (static_cast<size_t>(x) * height + y);
}
// How many whole pixel words, in file order, a file of size bytes holds, at
// most width x height.
size_t picture_pixels_present(size_t size, int width, int height);

// The palette file's bytes for 768 registers.
std::vector<uint8_t> palette_file_bytes(const uint8_t* registers_768);
// A picture file's bytes: the 1536-byte leading block, the size, then the
// pixels of `rows` (width x height indices, row by row) in column order.
std::vector<uint8_t> picture_file_bytes(int width, int height, const uint8_t* rows,
                                        const uint8_t* leading_block);
