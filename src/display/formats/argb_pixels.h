// The emulated screen as the window's 32-bit pixels, through the colour
// registers.
#pragma once

#include <cstdint>

// 256 colours as 0xAARRGGBB from 768 six-bit register values.
void registers_to_argb(const uint8_t* registers_768, uint32_t* argb_256);

// 320 x 200 indices to 0xAARRGGBB rows of pitch_pixels each.
void screen_to_argb(const uint8_t* screen, const uint32_t* argb_256, uint32_t* out,
                    int pitch_pixels);
