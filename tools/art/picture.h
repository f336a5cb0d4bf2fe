// A picture being drawn: width x height palette indices, row by row, and
// the few drawing steps the art is made of.
#pragma once

#include <cstdint>
#include <vector>

struct picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row by row, top row first
};

picture blank_picture(int width, int height, int colour);

// The index at (x, y); -1 outside the picture.
int pic_get(const picture& p, int x, int y);
// Pixels outside the picture are left out.
void pic_put(picture& p, int x, int y, int colour);
void pic_fill(picture& p, int x1, int y1, int x2, int y2, int colour);
// A one-pixel rectangle outline.
void pic_frame(picture& p, int x1, int y1, int x2, int y2, int colour);
// A raised bevel, `depth` rings deep: light on the top and left edges,
// dark on the bottom and right. A negative depth sinks it instead.
void pic_bevel(picture& p, int x1, int y1, int x2, int y2, int depth, int light, int dark);

// Copies every pixel of `from` with its top-left corner at (x, y).
void pic_paste(picture& p, const picture& from, int x, int y);
// Copies only the pixels of `from` that are not `clear`.
void pic_overlay(picture& p, const picture& from, int x, int y, int clear);

// Masks are pictures of 0 and 1. These work pixel by pixel on masks of the
// same size.
// The pixels within one step (8 neighbours) of the mask, the mask included.
picture mask_grow(const picture& mask);
// The mask moved by (dx, dy).
picture mask_shift(const picture& mask, int dx, int dy);
// a and not b.
picture mask_minus(const picture& a, const picture& b);
// Paints `colour` wherever the mask is set.
void mask_paint(picture& p, const picture& mask, int colour);
// Number of set pixels.
int mask_count(const picture& mask);
