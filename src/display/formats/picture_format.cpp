/*
 * Converts between the game's 16-bit-word files and plain byte arrays. The readers take bytes the
 * caller has already loaded and cope with short input, while the writers build a whole file in a
 * zero-filled vector. Pixels are stored by column in the file but by row in memory, so
 * picture_file_bytes transposes them on the way out.
 */
#include "display/formats/picture_format.h"

#include <algorithm>
#include <cstring>

namespace {

void put_word(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = static_cast<uint8_t>(value & 0xff);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

}  // namespace

// Only complete words count: 7 bytes hold 3 registers, and the odd byte is ignored.
int palette_registers(const uint8_t* bytes, size_t size, uint8_t* registers_768) {
    const int present = static_cast<int>(std::min<size_t>(size / 2, register_block_size));
    for (int i = 0; i < register_block_size; ++i) {
        registers_768[i] = i < present ? bytes[2 * i] : 0;
    }
    return present;
}

bool picture_size(const uint8_t* bytes, size_t size, int& width, int& height) {
    if (size < static_cast<size_t>(picture_header_size)) {
        return false;
    }
    width = bytes[palette_file_size];
    height = bytes[palette_file_size + 2];
    return true;
}

size_t picture_pixels_present(size_t size, int width, int height) {
    // Without this test the unsigned subtraction below would wrap for a short file. A 10 x 10
    // picture in 1641 bytes has (1641 - 1540) / 2 = 50 pixels present.
    if (size < static_cast<size_t>(picture_header_size)) {
        return 0;
    }
    return std::min((size - picture_header_size) / 2, static_cast<size_t>(width) * height);
}

std::vector<uint8_t> palette_file_bytes(const uint8_t* registers_768) {
    std::vector<uint8_t> out(palette_file_size, 0);
    for (int i = 0; i < register_block_size; ++i) {
        put_word(out, static_cast<size_t>(i) * 2, registers_768[i]);
    }
    return out;
}

std::vector<uint8_t> picture_file_bytes(int width, int height, const uint8_t* rows,
                                        const uint8_t* leading_block) {
    std::vector<uint8_t> out(picture_header_size + 2 * static_cast<size_t>(width) * height, 0);
    std::memcpy(out.data(), leading_block, palette_file_size);
    put_word(out, palette_file_size, width);
    put_word(out, palette_file_size + 2, height);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            out[picture_pixel_offset(x, y, height)] = rows[static_cast<size_t>(y) * width + x];
        }
    }
    return out;
}
