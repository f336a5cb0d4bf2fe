/*
 * Turns six-bit register triples into opaque 32-bit colours and maps screen indices through that
 * table.
 */
#include "display/formats/argb_pixels.h"

#include "display/platform/machine_sizes.h"

void registers_to_argb(const uint8_t* registers_768, uint32_t* argb_256) {
    for (int i = 0; i < 256; ++i) {
        // The mask bounds the result to 255: 63 gives (63 * 255 + 31) / 63 = 255.
        uint32_t r = intensity_to_8bit(registers_768[3 * i] & 63);
        uint32_t g = intensity_to_8bit(registers_768[3 * i + 1] & 63);
        uint32_t b = intensity_to_8bit(registers_768[3 * i + 2] & 63);
        argb_256[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

void screen_to_argb(const uint8_t* screen, const uint32_t* argb_256, uint32_t* out,
                    int pitch_pixels) {
    for (int y = 0; y < screen_height; ++y) {
        const uint8_t* row = screen + y * screen_width;
        // The pitch counts pixels, not bytes, and may exceed the screen's width.
        uint32_t* target = out + static_cast<long>(y) * pitch_pixels;
        for (int x = 0; x < screen_width; ++x)
            target[x] = argb_256[row[x]];
    }
}
