/*
 * Moves palette and picture data between file bytes and the tools' own structures. The two parsers
 * report bad input by returning false with a reason, while the writer throws, since a wrong size
 * there is the caller's mistake. Pixel order in the file is left to the format helpers; a picture
 * in memory is row by row.
 */
#include "pic_file.h"

#include <stdexcept>

bool parse_palette_file(const std::vector<uint8_t>& bytes, uint8_t* block_768, std::string& error) {
    if (bytes.size() != palette_file_size) {
        error = "bad palette: " + std::to_string(bytes.size()) + " bytes, expected " +
                std::to_string(palette_file_size);
        return false;
    }
    palette_registers(bytes.data(), bytes.size(), block_768);
    // The block is already filled when this check fails, so callers must not use it after false.
    // Three bytes make a colour: a bad byte 10 is reported as colour 3.
    for (int i = 0; i < register_block_size; ++i) {
        if (block_768[i] > 63) {
            error = "bad palette: colour " + std::to_string(i / 3) + " has intensity " +
                    std::to_string(block_768[i]) + ", over 63";
            return false;
        }
    }
    return true;
}

std::vector<uint8_t> pic_file_bytes(const picture& p, const std::vector<uint8_t>& leading_block) {
    if (p.width < 0 || p.height < 0 || p.width > picture_max_side || p.height > picture_max_side)
        throw std::invalid_argument("picture over 255 x 255");
    // picture_file_bytes gets bare pointers without lengths, so the block's size has to be checked
    // here.
    if (leading_block.size() != palette_file_size)
        throw std::invalid_argument("leading block is not 1536 bytes");
    return picture_file_bytes(p.width, p.height, p.pixels.data(), leading_block.data());
}

bool parse_pic_file(const std::vector<uint8_t>& bytes, picture& p, std::string& error) {
    int width = 0;
    int height = 0;
    if (!picture_size(bytes.data(), bytes.size(), width, height)) {
        error = "not a picture: " + std::to_string(bytes.size()) + " bytes, at least " +
                std::to_string(picture_header_size) + " needed";
        return false;
    }
    // Each pixel takes two bytes: 46 x 12 needs 1104 after the header. Extra bytes at the end are
    // accepted.
    const size_t need = picture_header_size + 2 * static_cast<size_t>(width) * height;
    if (bytes.size() < need) {
        error = "picture truncated: " + std::to_string(width) + " x " + std::to_string(height) +
                " needs " + std::to_string(need) + " bytes, file has " +
                std::to_string(bytes.size());
        return false;
    }
    // Replaced only once the checks have passed, so a failure leaves the caller's picture as it
    // was.
    p = blank_picture(width, height, 0);
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            p.pixels[static_cast<size_t>(j) * width + i] =
                bytes[picture_pixel_offset(i, j, height)];
    return true;
}
