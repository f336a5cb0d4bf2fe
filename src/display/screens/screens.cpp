// The fixed screens. Every full screen starts with draw_border, is drawn
// while the palette is black and is faded in afterwards.
#include "display/screens/screens.h"

#include "display/screens/panel.h"
#include "display/screens/pictures.h"
#include "display/screens/recolour.h"
#include "display/services.h"

namespace {

// The row counts text rows from 1: row 9 covers pixel rows 64 to 71. Base 125 shades the letters
// from colour 131 to 145.
struct label_line {
    int row;
    int base;
    const char* text;
};

// Rows must stay within 9 to 23: show_intro blanks just that band before the second page, so a
// label outside it would remain on the screen.
constexpr label_line intro_page_1[] = {
    {23, 104, "Press SPACE to continue!"},
    {9, 125, "ZANTIK is a special BLOKAR. If"},
    {10, 125, "you simply wish to play Blokar"},
    {11, 125, "you can do so. But there's the"},
    {12, 125, "possibility of adding seven new"},
    {13, 125, "stones to the standard 7 ones."},
    {14, 125, "For every new stone you'll get"},
    {15, 125, "twice the score as normally."},
    {16, 209, "KEYS:"},
    {17, 209, "[S] to add/remove new stones"},
    {18, 209, "[B] to switch full-line-BEEP!"},
    {19, 209, "[N] toggles NEXT-information"},
    {20, 209, "[P] PAUSE-mode on/off"},
    {21, 209, "[T] Immediate 'game over'"},
};

constexpr label_line intro_page_2[] = {
    {11, 209, "CONTROLS:"},
    {12, 209, "[4]/[6] moves stone left/right"},
    {13, 209, "[2]     drops stone immediately"},
    {14, 209, "        (you get more points)"},
    {15, 209, "[5] or  turn stone clockwise,"},
    {16, 209, "Enter   if there's enough space"},
    {17, 209, "[+]     to skip to next level"},
    {18, 209, "        ->more points, faster!"},
    {19, 209, "Shft[A] to remeasure CPU-speed"},
    {21, 83, "Now have much fun!!!"},
    {23, 104, "Press SPACE to continue!"},
};

template <size_t n>
void draw_labels(const label_line (&lines)[n]) {
    for (const auto& line : lines) {
        draw_label(6, line.row, line.base, line.text);
    }
}

// Gives a straight line only when the two points share an x or a y; otherwise the outline of a box
// appears.
void line(int x1, int y1, int x2, int y2) {
    draw_rectangle(outline, x1, y1, x2, y2);
}

// Four layers, open at the top; the innermost borders the well's cells.
void draw_well_frame() {
    // Each layer lies one pixel inside the last: the sides stand at x 88 and 195 for s = 0 and at
    // 91 and 192 for s = 3, which leaves x 92 to 191 for the well.
    for (int s = 0; s <= 3; ++s) {
        set_colour(150 + 3 * s);
        line(88 + s, 8, 88 + s, 191 - s);
        line(195 - s, 8, 195 - s, 191 - s);
        line(89 + s, 191 - s, 194 - s, 191 - s);
    }
}

// Seventeen layers growing outwards; the top edge leaves x 231..276 open
// for the caption.
void draw_next_frame() {
    // Colours fall from 229 inside to 213 outside, where the top edge reaches y 88, level with the
    // top of the caption picture.
    for (int s = 0; s <= 16; ++s) {
        set_colour(229 - s);
        line(223 - s, 104 - s, 230, 104 - s);
        line(277, 104 - s, 286 + s, 104 - s);
        line(223 - s, 141 + s, 286 + s, 141 + s);
        line(222 - s, 104 - s, 222 - s, 141 + s);
        line(287 + s, 104 - s, 287 + s, 141 + s);
    }
}

// A filled panel in colour 93, graded row by row after its captions are
// drawn, so that caption pixels of colour 93 take their row's colour.
void draw_score_panel() {
    set_colour(93);
    draw_rectangle(filled, 199, 18, 309, 69);
    set_colour(98);
    line(198, 17, 310, 17);
    line(310, 17, 310, 69);
    set_colour(90);
    line(198, 18, 198, 70);
    line(198, 70, 310, 70);
    draw_picture(216, 24, "tscore.pic");
    draw_picture(216, 40, "tlines.pic");
    draw_picture(216, 56, "tlevel.pic");
    // The three passes ramp from 83 to 103 at row 38, back to 83 at row 57, then from 84 to 95 at
    // row 69. Row 38 lies in the first two passes, but the first leaves no 93 there for the second
    // to change.
    recolour_rows(199, 309, 18, 20, 1, 93, 83, 1);
    recolour_rows(199, 309, 57, 19, -1, 93, 83, 1);
    recolour_rows(199, 309, 58, 11, 1, 93, 84, 1);
}

}  // namespace

void draw_border(int base) {
    clear_screen();
    for (int s = 0; s <= 6; ++s) {
        set_colour(base + 2 * s);
        draw_rectangle(outline, s, s, 319 - s, 199 - s);
    }
}

void wait_for_space() {
    while (read_key() != ' ') {
    }
}

void show_intro() {
    draw_border(191);
    draw_picture(125, 22, "zantik.pic");
    draw_picture(23, 10, "pxqlogo.pic");
    draw_picture(215, 30, "tversion.pic");
    draw_labels(intro_page_1);
    fade_palette(palette_file, +1);
    wait_for_space();

    // The palette stays lit, so the second page appears as it is drawn. The box starts at y 64,
    // the top pixel row of text row 9.
    set_colour(0);
    draw_rectangle(filled, 10, 64, 310, 190);
    draw_labels(intro_page_2);
    wait_for_space();
    fade_palette(palette_file, -1);
}

void draw_game_screen(int beep_on, int new_stones_on, int score, int lines, int level) {
    draw_border(65);
    draw_well_frame();
    draw_picture(13, 10, "zantik.pic");
    draw_picture(15, 50, "tversion.pic");
    draw_picture(7, 142, "pxqlogo.pic");
    draw_picture(215, 162, "toptions.pic");
    // show_option only swaps colours already on the screen, so the options picture has to come
    // first.
    show_option(beep_on, 3);
    show_option(new_stones_on, 1);
    draw_picture(231, 88, "tnext.pic");
    draw_next_frame();
    draw_score_panel();
    draw_panel_figures(score, lines, level);
}

// Draws over the current screen without clearing it, and leaves the palette black for the next
// one.
void show_game_over() {
    draw_picture(23, 87, "tover.pic");
    wait_for_space();
    fade_palette(palette_file, -1);
}
