// The pictures. Each one is drawn into a blank picture from the fonts, a
// few shapes and shading rules; nothing here is random, so every build
// writes the same bytes.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "art.h"
#include "display/files/file_names.h"
#include "display/platform/standard_palette.h"
#include "fonts.h"
#include "pic_file.h"

namespace {

// Stone colour ramps, as the game draws its stones.
constexpr int ramp_red = 104;
constexpr int ramp_green = 41;
constexpr int ramp_blue = 83;
constexpr int ramp_gold = 146;
constexpr int ramp_orange = 167;
constexpr int ramp_violet = 62;

// A stone as the game draws one: rings base+6 (outer), +9, +12 and +15
// (inner, filling the middle).
void draw_stone(picture& p, int x, int y, int size, int base) {
    const int rings[4] = {6, 9, 12, 15};
    for (int k = 0; k < 4 && 2 * k < size; ++k)
        pic_fill(p, x + k, y + k, x + size - 1 - k, y + size - 1 - k, base + rings[k]);
}

// A gem: a stone turned onto its corner, ringed +6 (outer) to +15 (middle).
void draw_gem(picture& p, int cx, int cy, int r, int base) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            int ring = r - std::abs(x - cx) - std::abs(y - cy);
            if (ring < 0)
                continue;
            pic_put(p, x, y, base + (ring < 2 ? 6 : ring < 4 ? 9 : ring < 6 ? 12 : 15));
        }
}

// Gold letters with a dark outline and a drop shadow. `levels` gives the
// gold step (0..11) of each row of the glyphs; edges facing up and left are
// lit, edges facing down and right fall into shade.
void gold_text(picture& p, const pixel_font& font, const std::string& text, int x, int y,
               const int* levels, int shadow, int drop = 2) {
    picture mask = blank_picture(p.width, p.height, 0);
    text_to_mask(mask, font, text, x, y);
    picture rim = mask_grow(mask);
    mask_paint(p, mask_minus(mask_shift(rim, drop, drop), rim), shadow);
    mask_paint(p, mask_minus(rim, mask), steel(0));
    for (int j = 0; j < p.height; ++j)
        for (int i = 0; i < p.width; ++i) {
            if (pic_get(mask, i, j) != 1)
                continue;
            int level = levels[std::clamp(j - y, 0, font.height - 1)];
            if (pic_get(mask, i, j - 1) != 1)
                level += 3;
            else if (pic_get(mask, i - 1, j) != 1)
                level += 1;
            if (pic_get(mask, i, j + 1) != 1)
                level -= 3;
            else if (pic_get(mask, i + 1, j) != 1)
                level -= 2;
            pic_put(p, i, j, level > 11 ? glint : gold(std::clamp(level, 0, 11)));
        }
}

// Gold by row for the 16-pixel bold font: bright from the top down to a
// darker horizon just under the middle, then rising again towards the base.
constexpr int bold_gold_rows[16] = {10, 10, 9, 9, 8, 8, 7, 6, 3, 4, 5, 5, 6, 6, 7, 7};

// Light text with a one-pixel shadow down and to the right.
void shadowed_text(picture& p, const pixel_font& font, const std::string& text, int x, int y,
                   int colour, int shadow) {
    picture mask = blank_picture(p.width, p.height, 0);
    text_to_mask(mask, font, text, x, y);
    mask_paint(p, mask_minus(mask_shift(mask, 1, 1), mask), shadow);
    mask_paint(p, mask, colour);
}

// A lamp seen as a glass ball: rim (r), body (b) and a highlight (h) up
// and to the left; the rim thickens towards the lower right, in shade.
// clang-format off
const char* const lamp_rows[13] = {
    "....rrrrr....",
    "..rrbbbbbrr..",
    ".rbbhhbbbbbr.",
    ".rbhhhhbbbbr.",
    "rbbhhhbbbbbbr",
    "rbbbhbbbbbbbr",
    "rbbbbbbbbbbbr",
    "rbbbbbbbbbbrr",
    "rbbbbbbbbbbrr",
    ".rbbbbbbbbrr.",
    ".rrbbbbbbrrr.",
    "..rrrbbbrrr..",
    "....rrrrr....",
};
// clang-format on

}  // namespace

std::vector<uint8_t> palette_block() {
    std::vector<uint8_t> block(768);
    standard_palette(block.data());
    return block;
}

std::vector<uint8_t> standard_palette_bytes() {
    std::vector<uint8_t> block = palette_block();
    return palette_file_bytes(block.data());
}

// The name's outline starts at the picture's left edge, so that on the game
// screen (x 13..87) its shadow ends at x 85, two pixels clear of the well
// frame.
picture title_picture() {
    picture p = blank_picture(75, 31, 0);
    gold_text(p, bold_font(), "ZANTIK", 1, 1, bold_gold_rows, steel(2));
    // A row of stones under the name, in six of the stone colours.
    const int bases[6] = {ramp_red, ramp_orange, ramp_gold, ramp_green, ramp_blue, ramp_violet};
    for (int k = 0; k < 6; ++k)
        draw_stone(p, 2 + k * 12, 23, 8, bases[k]);
    return p;
}

// 32 rows, so that on the intro page (y 30..61) it ends two rows above the
// first line of text at y 64.
picture version_picture() {
    const int w = 64, h = 32;
    picture p = blank_picture(w, h, 0);
    pic_fill(p, 0, 0, w - 1, h - 1, steel(1));
    pic_bevel(p, 0, 0, w - 1, h - 1, 1, steel(8), steel(3));
    pic_frame(p, 1, 1, w - 2, h - 2, steel(0));
    shadowed_text(p, small_font(), "VERSION", (w - text_width(small_font(), "VERSION")) / 2, 3,
                  grey(10), steel(0));
    gold_text(p, bold_font(), "1.0", (w - text_width(bold_font(), "1.0")) / 2, 12, bold_gold_rows,
              steel(0), 1);
    return p;
}

// On the game screen the logo fills the column between the border (x 6)
// and the well frame (x 88) exactly, from x 7 to 87; the blades' tips stay
// two pixels inside the picture, clear of both.
picture logo_picture() {
    const int w = 81, h = 51, cx = 40, cy = 25;
    const int tip_margin = 2;
    picture p = blank_picture(w, h, 0);
    // Blades to either side, pointing outwards, lit from above.
    for (int x = tip_margin; x < w - tip_margin; ++x) {
        // distance from the nearer tip
        int reach = std::min(x - tip_margin, w - 1 - tip_margin - x);
        int half = std::min(3, 1 + reach / 5);
        for (int dy = -half; dy <= half; ++dy)
            pic_put(p, x, cy + dy, gold(std::clamp(8 - 2 * dy - (reach < 3 ? 2 : 0), 0, 11)));
    }
    // A gold diamond frame, bright on the upper left, dark on the lower right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = std::abs(x - cx) + std::abs(y - cy);
            if (d > 24)
                continue;
            bool upper_left = (x - cx) + (y - cy) < 0;
            if (d >= 23)
                pic_put(p, x, y, upper_left ? gold(d == 24 ? 9 : 11) : gold(d == 24 ? 3 : 5));
            else if (d >= 22)
                pic_put(p, x, y, steel(0));
            else
                pic_put(p, x, y, 0);
        }
    // Four gems inside it, ringed like the stones.
    const int gems[4][3] = {{cx, cy - 11, ramp_red},
                            {cx + 11, cy, ramp_gold},
                            {cx, cy + 11, ramp_blue},
                            {cx - 11, cy, ramp_green}};
    for (const auto& g : gems)
        draw_gem(p, g[0], g[1], 10, g[2]);
    return p;
}

// On the game screen the plate runs from (215, 162) to (303, 191): its
// right edge in line with the NEXT frame's, its bottom edge in line with the
// well frame's, one row clear of the border.
picture options_picture() {
    const int w = 89, h = lamp_box_bottom + 1;
    picture p = blank_picture(w, h, 0);
    // A steel plate with three sunken boxes. A box's rim starts one row
    // above the rows the game switches, so that the lamp sits in the
    // middle of the box and the plate's edge runs on below it.
    pic_fill(p, 0, 0, w - 1, h - 1, steel(2));
    pic_bevel(p, 0, 0, w - 1, h - 1, 1, steel(7), steel(0));
    const int box_top = lamp_box_top - 1, box_bottom = h - 2;
    const char* names[3] = {"NEW", "NEXT", "BEEP"};
    for (int k = 0; k < 3; ++k) {
        int x1 = lamp_box_left[k], x2 = x1 + lamp_box_width - 1;
        int centre = x1 + lamp_box_width / 2;
        shadowed_text(p, small_font(), names[k], centre - text_width(small_font(), names[k]) / 2, 2,
                      grey(10), steel(0));
        pic_fill(p, x1, box_top, x2, box_bottom, 0);
        pic_bevel(p, x1, box_top, x2, box_bottom, -1, steel(7), steel(0));
        // The lamp, centred in its box.
        const int* c = k == 1 ? lamp_on : lamp_off;
        for (int j = 0; j < 13; ++j)
            for (int i = 0; i < 13; ++i) {
                char part = lamp_rows[j][i];
                if (part != '.')
                    pic_put(p, x1 + 4 + i, box_top + 2 + j,
                            c[part == 'r'   ? 0
                              : part == 'b' ? 1
                                            : 2]);
            }
    }
    return p;
}

picture next_picture() {
    // Fills the gap left for it in the NEXT frame's top band, text centred.
    const std::string text = "NEXT";
    const int w = 46, h = 17;
    picture p = blank_picture(w, h, 0);
    shadowed_text(p, caption_font(), text, (w - text_width(caption_font(), text)) / 2,
                  (h - caption_font().height) / 2, grey(11), steel(3));
    return p;
}

// A caption stands at the top of its figure's text row (y 24, 40 or 56),
// so its letters take the rows of the figures' digits, the top 7 of their
// 8 x 8 cells. Like the figures they have no shadow: caption and figure
// read as one line. The upper three rows of the letters are pale, the rest
// gold.
picture caption_picture(const std::string& text) {
    picture p = blank_picture(46, 12, caption_background);
    picture mask = blank_picture(p.width, p.height, 0);
    text_to_mask(mask, caption_font(), text, 1, 0);
    for (int j = 0; j < p.height; ++j)
        for (int i = 0; i < p.width; ++i)
            if (pic_get(mask, i, j) == 1)
                pic_put(p, i, j, j <= 2 ? glint : gold(11));
    return p;
}

// The banner runs from x 23 to x 276 on the screen: across the well and on
// to the right end of the gap in the NEXT frame's top band, so that it
// covers the whole NEXT caption rather than part of it. The words stand
// over the middle of the well (its frame is x 88..195, x 65..172 here).
picture game_over_picture() {
    const int w = 254, h = 30;
    const int well_left = 88 - 23, well_right = 195 - 23;
    picture p = blank_picture(w, h, 0);
    for (int j = 1; j < h - 1; ++j)
        pic_fill(p, 1, j, w - 2, j, steel(1 + std::abs(j - 14) / 5));
    pic_frame(p, 0, 0, w - 1, h - 1, steel(0));
    pic_bevel(p, 1, 1, w - 2, h - 2, 2, gold(10), gold(3));
    const std::string text = "GAME OVER";
    int text_w = text_width(bold_font(), text);
    int text_x = (well_left + well_right + 1 - text_w) / 2;
    gold_text(p, bold_font(), text, text_x, 7, bold_gold_rows, steel(0));
    // Each row of three stones (32 pixels) in the middle of the panel
    // between the bevel and the words' outline.
    const int bases[6] = {ramp_red, ramp_orange, ramp_gold, ramp_green, ramp_blue, ramp_violet};
    const int left_x = (3 + text_x - 1 - 32) / 2;
    const int right_x = (text_x + text_w + 1 + w - 3 - 32) / 2;
    for (int k = 0; k < 3; ++k) {
        draw_stone(p, left_x + k * 12, 11, 8, bases[k]);
        draw_stone(p, right_x + k * 12, 11, 8, bases[3 + k]);
    }
    return p;
}

picture top_ten_picture() {
    pixel_font tight = bold_font();
    tight.spacing = 1;
    const std::string text = "TOP TEN";
    int w = text_width(tight, text);
    picture p = blank_picture(w + 2, 19, 0);
    picture mask = blank_picture(p.width, p.height, 0);
    text_to_mask(mask, tight, text, 1, 1);
    mask_paint(p, mask, heading_letters);
    return p;
}

std::vector<art_file> art_files() {
    std::vector<uint8_t> pal = standard_palette_bytes();
    std::vector<art_file> files;
    files.push_back({palette_file, pal});
    auto add = [&](const char* name, const picture& p) {
        files.push_back({name, pic_file_bytes(p, pal)});
    };
    add("zantik.pic", title_picture());
    add("tversion.pic", version_picture());
    add("pxqlogo.pic", logo_picture());
    add("toptions.pic", options_picture());
    add("tnext.pic", next_picture());
    add("tscore.pic", caption_picture("SCORE"));
    add("tlines.pic", caption_picture("LINES"));
    add("tlevel.pic", caption_picture("LEVEL"));
    add("tover.pic", game_over_picture());
    add("ttop.pic", top_ten_picture());
    return files;
}
