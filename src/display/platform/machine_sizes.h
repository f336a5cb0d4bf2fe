// The sizes of the emulated PC's display: the 320 x 200 screen of palette
// indices, its 40 x 25 text cells, and the block of 256 colour registers of
// three 6-bit intensities (red, green, blue) each.
#pragma once

constexpr int screen_width = 320;
constexpr int screen_height = 200;
constexpr int screen_size = screen_width * screen_height;
constexpr int text_rows = 25;
constexpr int text_columns = 40;
constexpr int register_block_size = 3 * 256;
