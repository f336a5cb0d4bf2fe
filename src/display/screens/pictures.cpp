// Picture and palette files (display/formats/picture_format.h): the black
// palette, pictures and fades.
#include "display/screens/pictures.h"

#include <array>
#include <cstdio>
#include <vector>

#include "display/formats/picture_format.h"
#include "display/platform/standard_palette.h"
#include "display/services.h"

namespace {

// Up to count bytes of the file from where it stands; fewer at its end.
std::vector<uint8_t> read_up_to(game_file& file, size_t count) {
    std::vector<uint8_t> bytes(count);
    const int got = read_bytes(file, bytes.data(), static_cast<int>(count));
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

// The palette file's intensities; what a short file lacks is 0. A file
// that cannot be read gives the standard colours, so the game stays
// visible, and one line on standard error.
std::array<uint8_t, register_block_size> read_palette_file(const char* name) {
    std::array<uint8_t, register_block_size> block{};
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
    const std::vector<uint8_t> bytes = read_up_to(file, palette_file_size);
    palette_registers(bytes.data(), bytes.size(), block.data());
    close_file(file);
    return block;
}

}  // namespace

void set_palette_black() {
    for (int i = 0; i < 256; ++i) {
        remap_palette(i, 0);
    }
}

// Pixels are drawn column by column; a short file draws the whole pixel
// words it holds.
void draw_picture(int x, int y, const char* name) {
    game_file file = open_file(name, file_mode::read_bytes);
    if (!file) {
        return;
    }
    std::vector<uint8_t> bytes = read_up_to(file, picture_header_size);
    int width = 0;
    int height = 0;
    if (!picture_size(bytes.data(), bytes.size(), width, height)) {
        return;
    }
    const std::vector<uint8_t> pixels = read_up_to(file, 2 * static_cast<size_t>(width) * height);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    const size_t present = picture_pixels_present(bytes.size(), width, height);
    for (size_t k = 0; k < present; ++k) {
        const int i = static_cast<int>(k / height);
        const int j = static_cast<int>(k % height);
        set_colour(bytes[picture_pixel_offset(i, j, height)]);
        set_pixel(x + i, y + j);
    }
    close_file(file);
}

void fade_palette(const char* name, int direction) {
    const std::array<uint8_t, register_block_size> block = read_palette_file(name);
    std::array<uint8_t, register_block_size> scaled{};
    for (int step = 0; step <= 100; ++step) {
        const int percent = direction > 0 ? step : 100 - step;
        for (int i = 0; i < register_block_size; ++i) {
            scaled[i] = static_cast<uint8_t>(block[i] * percent / 100);
        }
        write_colour_registers(scaled.data());
    }
}
