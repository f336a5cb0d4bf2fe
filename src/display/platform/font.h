// The game's own 8 x 8 font for the printable ASCII characters 32..126.
#pragma once

#include <cstdint>

// Eight rows, top first; bit 7 of a row is the leftmost pixel. Characters
// outside 32..126 give the blank glyph.
const uint8_t* glyph_rows(unsigned char c);
