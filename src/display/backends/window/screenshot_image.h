// The 1600 x 1200 screenshot F12 writes.
#pragma once

#include <cstdint>
#include <string>

#include "display/platform/machine_sizes.h"

// The screenshot: each pixel 5 wide and 6 high, an exact 4:3 picture.
constexpr int shot_scale_x = 5;
constexpr int shot_scale_y = 6;
constexpr int shot_width = screen_width * shot_scale_x;
constexpr int shot_height = screen_height * shot_scale_y;
void enlarge_for_shot(const uint8_t* screen, uint8_t* out_shot);

// Creates the first free "zantik-NNNN.png" (0001 up) in folder, empty and
// exclusively, so that no existing file is ever overwritten; its path, or
// "" when all 9999 are taken or the folder cannot be written.
// The same with another ending: "gif" for F10's clips.
std::string reserve_shot_name(const std::string& folder, const char* ending = "png");
