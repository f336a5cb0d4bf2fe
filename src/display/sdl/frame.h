// Turning the emulated screen into pictures: the window's 32-bit pixels
// through the colour registers, and the 1600 x 1200 screenshot.
#pragma once

#include <cstdint>
#include <string>

// 256 colours as 0xAARRGGBB from 768 six-bit register values.
void registers_to_argb(const uint8_t* registers_768, uint32_t* argb_256);

// 320 x 200 indices to 0xAARRGGBB rows of pitch_pixels each.
void screen_to_argb(const uint8_t* screen, const uint32_t* argb_256, uint32_t* out,
                    int pitch_pixels);

// The screenshot: each pixel 5 wide and 6 high, an exact 4:3 picture.
constexpr int shot_scale_x = 5;
constexpr int shot_scale_y = 6;
constexpr int shot_width = 320 * shot_scale_x;
constexpr int shot_height = 200 * shot_scale_y;
void enlarge_for_shot(const uint8_t* screen, uint8_t* out_shot);

// Creates the first free "zantik-NNNN.png" (0001 up) in folder, empty and
// exclusively, so that no existing file is ever overwritten; its path, or
// "" when all 9999 are taken or the folder cannot be written.
std::string reserve_shot_name(const std::string& folder);
