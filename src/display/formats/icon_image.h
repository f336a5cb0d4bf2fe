// The game's icons, made from the emblem: the emblem on a square with its
// background see-through, at any size, sharp. The installed icons
// (tools/icon) and the window's own (sdl_icon.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "display/formats/emblem.h"

struct rgba_image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top first, 8-bit red, green, blue, alpha
};

// size x size pixels. The emblem's background (its corner's colour, where
// it reaches the edge) is transparent; the emblem stands in the middle of
// a square as wide as its longer side. The square is enlarged by the
// smallest whole multiple that reaches the size (each pixel a block) and
// then averaged down to the size by the area each output pixel covers,
// colours weighted by their alpha.
rgba_image icon_from_emblem(const emblem_picture& emblem, int size);
