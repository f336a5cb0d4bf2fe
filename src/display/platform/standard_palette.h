// The game's standard colours: the palette that the art generator writes
// as the palette file and that a fade uses when that file cannot be read.
#pragma once

#include <cstdint>

// 768 bytes of 6-bit intensities, register 0 first, red, green, blue.
void standard_palette(uint8_t* block_768);
