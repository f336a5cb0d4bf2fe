/*
 * Decodes palette and picture bytes held in memory, colouring the picture's indices through a
 * table built once from the registers.
 */
#include "display/formats/emblem.h"

#include <cstddef>

#include "display/formats/argb_pixels.h"
#include "display/formats/picture_format.h"

bool decode_palette_file(const std::vector<uint8_t>& palette, uint8_t* registers_768) {
    if (palette_registers(palette.data(), palette.size(), registers_768) < register_block_size)
        return false;
    for (int i = 0; i < register_block_size; ++i)
        registers_768[i] &= 63;
    return true;
}

bool decode_emblem(const std::vector<uint8_t>& picture, const uint8_t* registers_768,
                   emblem_picture& out) {
    int width = 0;
    int height = 0;
    if (!picture_size(picture.data(), picture.size(), width, height) || width < 1 || height < 1)
        return false;
    // Widened before multiplying, so the product is not computed in int. The count must be covered
    // by the pixels present before the loops below index the picture.
    const size_t count = static_cast<size_t>(width) * height;
    if (picture_pixels_present(picture.size(), width, height) < count)
        return false;
    uint32_t colours[256];
    registers_to_argb(registers_768, colours);
    // The result is first touched here, after the checks, so a refused picture leaves it as it
    // was.
    out.width = width;
    out.height = height;
    out.argb.assign(count, 0);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            out.argb[static_cast<size_t>(y) * width + x] =
                colours[picture[picture_pixel_offset(x, y, height)]];
        }
    }
    return true;
}
