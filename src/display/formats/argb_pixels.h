// The emulated screen as the window's 32-bit pixels, through the colour
// registers.
#pragma once

#include <cstdint>

// Each 6-bit intensity as an 8-bit one: (v * 255 + 31) / 63.
inline uint8_t intensity_to_8bit(uint8_t v) {
    return static_cast<uint8_t>((v * 255 + 31) / 63);
}

// 256 colours as 0xAARRGGBB from 768 six-bit register values.
void registers_to_argb(const uint8_t* registers_768, uint32_t* argb_256);

// 320 x 200 indices to 0xAARRGGBB rows of pitch_pixels each.
void screen_to_argb(const uint8_t* screen, const uint32_t* argb_256, uint32_t* out,
                    int pitch_pixels);
