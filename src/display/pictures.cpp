// Picture and palette files.
//
// A palette file holds 256 entries of three 16-bit words (red, green,
// blue), low byte the 6-bit intensity. A picture file starts with a block
// of the palette file's size that is skipped, then a width and a height
// word, then one word per pixel in column order; low bytes count.
#include "display/pictures.h"

#include <array>
#include <cstdio>

#include "display/services.h"
#include "display/standard_palette.h"

namespace {

constexpr int leading_block = 1536;

// The low byte of the next 16-bit word, or end_of_file.
int read_word_low(game_file& file) {
    const int low = read_byte(file);
    if (low == end_of_file || read_byte(file) == end_of_file) {
        return end_of_file;
    }
    return low;
}

// The palette file's intensities; what a short file lacks is 0. A file
// that cannot be read gives the standard colours, so the game stays
// visible, and one line on standard error.
std::array<uint8_t, 768> read_palette_file(const char* name) {
    std::array<uint8_t, 768> block{};
    game_file file = open_file(name, file_mode::read_bytes);
    if (!file) {
        static bool reported = false;
        if (!reported) {
            std::fprintf(stderr, "zantik: %s, using the standard colours\n", last_file_error());
            reported = true;
        }
        standard_palette(block.data());
        return block;
    }
    for (auto& value : block) {
        const int low = read_word_low(file);
        if (low == end_of_file) {
            break;
        }
        value = static_cast<uint8_t>(low);
    }
    close_file(file);
    return block;
}

}  // namespace

void set_palette_black() {
    for (int i = 0; i < 256; ++i) {
        remap_palette(i, 0);
    }
}

// Each pixel is drawn as it is read; a short file draws what is there.
void draw_picture(int x, int y, const char* name) {
    game_file file = open_file(name, file_mode::read_bytes);
    if (!file) {
        return;
    }
    for (int i = 0; i < leading_block; ++i) {
        if (read_byte(file) == end_of_file) {
            return;
        }
    }
    const int width = read_word_low(file);
    const int height = read_word_low(file);
    if (width == end_of_file || height == end_of_file) {
        return;
    }
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            const int colour = read_word_low(file);
            if (colour == end_of_file) {
                return;
            }
            set_colour(colour);
            set_pixel(x + i, y + j);
        }
    }
    close_file(file);
}

void fade_palette(const char* name, int direction) {
    const std::array<uint8_t, 768> block = read_palette_file(name);
    std::array<uint8_t, 768> scaled{};
    for (int step = 0; step <= 100; ++step) {
        const int percent = direction > 0 ? step : 100 - step;
        for (int i = 0; i < 768; ++i) {
            scaled[i] = static_cast<uint8_t>(block[i] * percent / 100);
        }
        write_colour_registers(scaled.data());
    }
}
