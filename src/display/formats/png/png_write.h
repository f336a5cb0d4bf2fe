// PNG files of the screen: 8-bit indexed, one pixel per palette index.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height indices (row by row) with a 256-entry palette of
// 8-bit red, green, blue. False, with a reason in error, when it fails.
bool write_indexed_png(const std::string& path, int width, int height, const uint8_t* pixels,
                       const uint8_t* palette_rgb8, std::string& error);

// The palette of 6-bit colour registers as 8-bit PLTE entries.
void registers_to_rgb8(const uint8_t* registers_768, uint8_t* rgb8_768);
