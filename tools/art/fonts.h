// The pixel fonts of the pictures, drawn for this game:
//   small_font    5 x 7, thin strokes: lamp captions, the version note,
//                 the palette chart's numbers;
//   caption_font  7 x 7, two-pixel strokes: the panel captions and NEXT;
//   bold_font     11 x 16, three-pixel strokes: the title, GAME OVER and
//                 the top-ten heading.
// Glyphs are proportional: each one is as wide as its rows.
#pragma once

#include <string>

#include "picture.h"

struct glyph {
    char c;
    const char* rows[16];  // '#' is ink; as many rows as the font is high
};

struct pixel_font {
    int height;
    int spacing;  // empty columns between two glyphs
    const glyph* glyphs;
    int count;
};

const pixel_font& small_font();
const pixel_font& caption_font();
const pixel_font& bold_font();

// The glyph of c, or nullptr when the font has none.
const glyph* find_glyph(const pixel_font& font, char c);
bool font_has_all(const pixel_font& font, const std::string& text);

// Width in pixels of text set in the font. Throws std::invalid_argument for
// a character the font lacks, so that missing art cannot go unnoticed.
int text_width(const pixel_font& font, const std::string& text);

// Sets the text's ink pixels of a mask to 1, top-left corner at (x, y).
void text_to_mask(picture& mask, const pixel_font& font, const std::string& text, int x, int y);
