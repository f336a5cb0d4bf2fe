/*
 * Draws on pictures of palette indices and on masks of 0 and 1. Shapes and pastes write through
 * pic_put, which clips, so they may hang over an edge. Mask reads through pic_get give -1 outside,
 * which never equals 1, so the surroundings count as unset. The functions that derive a mask
 * return a new one and leave their inputs alone.
 */
#include "picture.h"

#include <algorithm>

picture blank_picture(int width, int height, int colour) {
    picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, static_cast<uint8_t>(colour));
    return p;
}

int pic_get(const picture& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return -1;
    return p.pixels[static_cast<size_t>(y) * p.width + x];
}

void pic_put(picture& p, int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return;
    // Only the low 8 bits are kept, so colour 256 would be stored as 0.
    p.pixels[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>(colour);
}

void pic_fill(picture& p, int x1, int y1, int x2, int y2, int colour) {
    // Both ends are included: 2 to 9 fills 8 pixels, and an end before its start fills none.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            pic_put(p, x, y, colour);
}

void pic_frame(picture& p, int x1, int y1, int x2, int y2, int colour) {
    for (int x = x1; x <= x2; ++x) {
        pic_put(p, x, y1, colour);
        pic_put(p, x, y2, colour);
    }
    for (int y = y1; y <= y2; ++y) {
        pic_put(p, x1, y, colour);
        pic_put(p, x2, y, colour);
    }
}

void pic_bevel(picture& p, int x1, int y1, int x2, int y2, int depth, int light, int dark) {
    // Swapping the colours is all that sinking takes: depth -1 draws one ring with dark on the top
    // and left.
    if (depth < 0) {
        std::swap(light, dark);
        depth = -depth;
    }
    for (int k = 0; k < depth; ++k) {
        int l = x1 + k, t = y1 + k, r = x2 - k, b = y2 - k;
        for (int x = l; x <= r; ++x) {
            pic_put(p, x, t, light);
            pic_put(p, x, b, dark);
        }
        // The columns overwrite the corners drawn by the rows, leaving the top right dark and the
        // bottom left light; the two puts after this loop turn them back.
        for (int y = t; y <= b; ++y) {
            pic_put(p, l, y, light);
            pic_put(p, r, y, dark);
        }
        // The corners where light meets dark are split along the diagonal.
        pic_put(p, r, t, light);
        pic_put(p, l, b, dark);
    }
}

void pic_paste(picture& p, const picture& from, int x, int y) {
    for (int j = 0; j < from.height; ++j)
        for (int i = 0; i < from.width; ++i)
            pic_put(p, x + i, y + j, pic_get(from, i, j));
}

void pic_overlay(picture& p, const picture& from, int x, int y, int clear) {
    for (int j = 0; j < from.height; ++j)
        for (int i = 0; i < from.width; ++i) {
            // Inside `from` this is 0 to 255, so a `clear` of -1 matches nothing and every pixel
            // is copied.
            int c = pic_get(from, i, j);
            if (c != clear)
                pic_put(p, x + i, y + j, c);
        }
}

picture mask_grow(const picture& mask) {
    // Growing in place would let newly set pixels spread further during the same scan.
    picture out = blank_picture(mask.width, mask.height, 0);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = pic_get(mask, x + dx, y + dy) == 1;
            if (near)
                pic_put(out, x, y, 1);
        }
    return out;
}

picture mask_shift(const picture& mask, int dx, int dy) {
    picture out = blank_picture(mask.width, mask.height, 0);
    // Each target looks back at its source: with dx 2, x 5 takes the value at x 3. Pixels moved
    // past an edge are lost, and uncovered ones stay 0.
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (pic_get(mask, x - dx, y - dy) == 1)
                pic_put(out, x, y, 1);
    return out;
}

picture mask_minus(const picture& a, const picture& b) {
    picture out = a;
    // The index runs over a's pixels, so b must have the same size. Any nonzero value in b clears,
    // not just 1.
    for (size_t i = 0; i < out.pixels.size(); ++i)
        if (b.pixels[i])
            out.pixels[i] = 0;
    return out;
}

void mask_paint(picture& p, const picture& mask, int colour) {
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (pic_get(mask, x, y) == 1)
                pic_put(p, x, y, colour);
}

int mask_count(const picture& mask) {
    return static_cast<int>(std::count(mask.pixels.begin(), mask.pixels.end(), 1));
}
