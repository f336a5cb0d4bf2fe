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

// A picture file (display/formats/picture_format.h) shown through the 6-bit colour
// registers. False for a short or empty picture.
bool decode_emblem(const std::vector<uint8_t>& picture, const uint8_t* registers_768,
                   emblem_picture& out);

// A palette file's registers, each intensity's low 6 bits. False when it
// is short.
bool decode_palette_file(const std::vector<uint8_t>& palette, uint8_t* registers_768);
