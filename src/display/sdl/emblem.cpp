/*
 * Turns the game's emblem picture and palette file, both already read into memory, into 32-bit
 * pixels. decode_palette_file yields the 768 register values that decode_emblem needs for its
 * colours; both check the sizes before writing any output, so a failure leaves the caller's data
 * untouched.
 */
#include "display/sdl/emblem.h"

#include <cstddef>

#include "display/sdl/argb_pixels.h"

namespace {

constexpr size_t picture_header = 1536;
constexpr int largest_side = 1024;

int word_at(const std::vector<uint8_t>& bytes, size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8);
}

}  // namespace

bool decode_palette_file(const std::vector<uint8_t>& palette, uint8_t* registers_768) {
    if (palette.size() < 768 * 2)
        return false;
    for (int i = 0; i < 768; ++i)
        registers_768[i] = palette[2 * i] & 63;
    return true;
}

bool decode_emblem(const std::vector<uint8_t>& picture, const uint8_t* registers_768,
                   emblem_picture& out) {
    if (picture.size() < picture_header + 4)
        return false;
    int width = word_at(picture, picture_header);
    int height = word_at(picture, picture_header + 2);
    if (width < 1 || height < 1 || width > largest_side || height > largest_side)
        return false;
    size_t pixels_at = picture_header + 4;
    if (picture.size() < pixels_at + static_cast<size_t>(width) * height * 2)
        return false;
    uint32_t colours[256];
    registers_to_argb(registers_768, colours);
    out.width = width;
    out.height = height;
    out.argb.assign(static_cast<size_t>(width) * height, 0);
    size_t at = pixels_at;
    // The file runs down each column, the output along each row: with height 40, the 41st word is
    // pixel (1, 0) and goes to argb[1].
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y, at += 2) {
            out.argb[static_cast<size_t>(y) * width + x] = colours[picture[at]];
        }
    }
    return true;
}
