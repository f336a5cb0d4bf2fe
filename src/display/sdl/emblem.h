// The window's icon: the game's emblem picture in its own picture format,
// coloured through a palette file of the game's format.
#pragma once

#include <cstdint>
#include <vector>

struct emblem_picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // rows top first, 0xAARRGGBB
};

// picture: 1536 bytes skipped, width and height as 16-bit little-endian
// words, then width * height 16-bit words column by column whose low byte
// is the palette index, shown through the 6-bit colour registers. False
// for a short or malformed picture.
bool decode_emblem(const std::vector<uint8_t>& picture, const uint8_t* registers_768,
                   emblem_picture& out);

// A palette file: 256 entries of three 16-bit little-endian words whose
// low byte is the 6-bit intensity. False when it is short.
bool decode_palette_file(const std::vector<uint8_t>& palette, uint8_t* registers_768);
