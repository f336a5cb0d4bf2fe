// Tests of the fixed screens: borders, the intro pages, the game screen with
// its well frame, NEXT frame, score panel and option lights, and the
// game-over picture. Small pictures of known colours stand in for the art,
// and each screen is compared pixel by pixel with a model built from the
// layout's coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/backend.h"
#include "display/platform/font.h"
#include "display/platform/machine.h"
#include "display/screens/pictures.h"
#include "display/screens/screens.h"
#include "display/services.h"
#include "game/game_main.h"
#include "game/game_state.h"
#include "test_support.h"

namespace {

using screen = std::vector<uint8_t>;

// ---- stand-in pictures --------------------------------------------------------

int title_colour(int i, int j) {
    return 30 + i + 2 * j;  // zantik.pic, 6 x 4
}
int logo_colour(int i, int j) {
    return 40 + i + j;  // pxqlogo.pic, 5 x 3
}
int version_colour(int i, int j) {
    return i == 1 && j == 1 ? 0 : 50 + i;  // tversion.pic, 4 x 4
}
int caption_colour(int i, int j) {
    return i == 0 && j == 0 ? 0 : 7;  // tnext.pic, 46 x 17: fills the gap
}

// toptions.pic, 86 x 36 at (215, 162): background 3; in every slot's box
// the on colours 100, 95, 92 and the off colours 88, 86, 84 at y 180, on
// colours in the box's corners and on colours just outside each box.
int options_colour(int i, int j) {
    const int x = 215 + i;
    const int y = 162 + j;
    for (int slot = 0; slot < 3; ++slot) {
        const int left = 218 + 30 * slot;
        const int lights[] = {100, 95, 92, 88, 86, 84};
        if (y == 180 && x >= left + 4 && x < left + 10) {
            return lights[x - left - 4];
        }
        if ((x == left && y == 175) || (x == left + 20 && y == 195)) {
            return 92;
        }
        if ((x == left - 1 && y == 185) || (x == left + 21 && y == 185) ||
            (x == left + 10 && (y == 174 || y == 196))) {
            return 100;
        }
    }
    return 3;
}

// Captions of the score panel: mostly the panel's fill colour 93, with
// pixels of other colours, and 93 on the rows where the passes meet.
int score_caption_colour(int i, int j) {
    if (i == 3 && j == 2) {
        return 0;  // 30 x 16 at (216, 24)
    }
    return (i == 0 && j == 0) || i % 6 == 5 ? 5 : 93;
}
int lines_caption_colour(int i, int j) {
    return (i * j) % 7 == 3 ? 6 : 93;  // 30 x 16 at (216, 40)
}
int level_caption_colour(int i, int /*j*/) {
    return i % 4 == 1 ? 8 : 93;  // 30 x 14 at (216, 56)
}
int game_over_colour(int i, int j) {
    return (i / 10 + j / 5) % 3 == 0 ? 0 : 170 + (i + j) % 20;  // 120 x 40 at (23, 87)
}

struct stand_in {
    const char* name;
    int width, height;
    int (*colour)(int, int);
};

const stand_in stand_ins[] = {
    {"zantik.pic", 6, 4, title_colour},           {"pxqlogo.pic", 5, 3, logo_colour},
    {"tversion.pic", 4, 4, version_colour},       {"toptions.pic", 86, 36, options_colour},
    {"tnext.pic", 46, 17, caption_colour},        {"tscore.pic", 30, 16, score_caption_colour},
    {"tlines.pic", 30, 16, lines_caption_colour}, {"tlevel.pic", 30, 14, level_caption_colour},
    {"tover.pic", 120, 40, game_over_colour},
};

const stand_in& picture(const std::string& name) {
    for (const auto& p : stand_ins) {
        if (name == p.name) {
            return p;
        }
    }
    ADD_FAILURE() << "no stand-in for " << name;
    return stand_ins[0];
}

std::string folder_with_pictures(bool pictures) {
    const std::string folder = make_scratch_folder();
    write_file(folder + "/pxqstnd.pal", sample_palette_file());
    if (pictures) {
        for (const auto& p : stand_ins) {
            write_file(folder + "/" + p.name, picture_file(p.width, p.height, p.colour));
        }
    }
    return folder;
}

void start_in(const std::string& folder, const std::string& script = "") {
    headless_options options;
    options.dir = folder;
    options.script = script_of(script);
    start_headless(options);
}

// ---- the model --------------------------------------------------------------------

struct model {
    screen pixels = screen(320 * 200, 0);

    void set(int x, int y, int c) {
        if (x >= 0 && x < 320 && y >= 0 && y < 200) {
            pixels[y * 320 + x] = static_cast<uint8_t>(c);
        }
    }
    int at(int x, int y) const { return pixels[y * 320 + x]; }
    // A horizontal or vertical line, both ends included.
    void line(int x1, int y1, int x2, int y2, int c) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
                set(x, y, c);
            }
        }
    }
    void fill(int x1, int y1, int x2, int y2, int c) { line(x1, y1, x2, y2, c); }
    void border(int base) {
        for (int s = 0; s <= 6; ++s) {
            line(s, s, 319 - s, s, base + 2 * s);
            line(s, 199 - s, 319 - s, 199 - s, base + 2 * s);
            line(s, s, s, 199 - s, base + 2 * s);
            line(319 - s, s, 319 - s, 199 - s, base + 2 * s);
        }
    }
    void draw(const std::string& name, int x, int y) {
        const stand_in& p = picture(name);
        for (int i = 0; i < p.width; ++i) {
            for (int j = 0; j < p.height; ++j) {
                set(x + i, y + j, p.colour(i, j));
            }
        }
    }
    void text(int row, int column, const std::string& text, const int (&colours)[8],
              int background = 0) {
        for (size_t k = 0; k < text.size(); ++k) {
            const uint8_t* rows = glyph_rows(static_cast<unsigned char>(text[k]));
            for (int j = 0; j < 8; ++j) {
                for (int i = 0; i < 8; ++i) {
                    set(8 * (column - 1 + static_cast<int>(k)) + i, 8 * (row - 1) + j,
                        (rows[j] & (0x80 >> i)) != 0 ? colours[j] : background);
                }
            }
        }
    }
};

// The score panel's colour of pixel row y after its three passes.
int panel_row_colour(int y) {
    if (y <= 38) {
        return 83 + (y - 18);
    }
    if (y <= 57) {
        return 83 + (57 - y);
    }
    return 84 + (y - 58);
}

const int on_colours[] = {100, 95, 92};
const int off_colours[] = {88, 86, 84};

void switch_light(model& m, int slot, int state) {
    const int x1 = 218 + 30 * (slot - 1);
    for (int k = 0; k < 3; ++k) {
        const int from = state == 1 ? off_colours[k] : on_colours[k];
        const int to = state == 1 ? on_colours[k] : off_colours[k];
        for (int x = x1; x <= x1 + 20; ++x) {
            for (int y = 175; y <= 195; ++y) {
                if (m.at(x, y) == from) {
                    m.set(x, y, to);
                }
            }
        }
    }
}

// The game screen of a new game (score 0, lines 0, level 1).
model game_screen_model(bool pictures, int beep_on, int new_stones_on) {
    model m;
    m.border(65);
    for (int s = 0; s <= 3; ++s) {
        m.line(88 + s, 8, 88 + s, 191 - s, 150 + 3 * s);
        m.line(195 - s, 8, 195 - s, 191 - s, 150 + 3 * s);
        m.line(89 + s, 191 - s, 194 - s, 191 - s, 150 + 3 * s);
    }
    if (pictures) {
        m.draw("zantik.pic", 13, 10);
        m.draw("tversion.pic", 15, 50);
        m.draw("pxqlogo.pic", 7, 142);
        m.draw("toptions.pic", 215, 162);
        switch_light(m, 3, beep_on);
        switch_light(m, 1, new_stones_on);
        m.draw("tnext.pic", 231, 88);
    }
    for (int s = 0; s <= 16; ++s) {
        const int c = 229 - s;
        m.line(223 - s, 104 - s, 230, 104 - s, c);
        m.line(277, 104 - s, 286 + s, 104 - s, c);
        m.line(223 - s, 141 + s, 286 + s, 141 + s, c);
        m.line(222 - s, 104 - s, 222 - s, 141 + s, c);
        m.line(287 + s, 104 - s, 287 + s, 141 + s, c);
    }
    m.fill(199, 18, 309, 69, 93);
    m.line(198, 17, 310, 17, 98);
    m.line(310, 17, 310, 69, 98);
    m.line(198, 18, 198, 70, 90);
    m.line(198, 70, 310, 70, 90);
    if (pictures) {
        m.draw("tscore.pic", 216, 24);
        m.draw("tlines.pic", 216, 40);
        m.draw("tlevel.pic", 216, 56);
    }
    for (int y = 18; y <= 69; ++y) {
        for (int x = 199; x <= 309; ++x) {
            if (m.at(x, y) == 93) {
                m.set(x, y, panel_row_colour(y));
            }
        }
    }
    // The figures in colour 166 on cells graded like the panel.
    const int figure_rows[] = {4, 6, 8};
    const char* figures[] = {"0", "0", "1"};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 8; ++j) {
            const int y = 8 * (figure_rows[k] - 1) + j;
            for (int i = 0; i < 8; ++i) {
                const uint8_t* rows = glyph_rows(static_cast<unsigned char>(figures[k][0]));
                m.set(264 + i, y, (rows[j] & (0x80 >> i)) != 0 ? 166 : panel_row_colour(y));
            }
        }
    }
    return m;
}

// The game screen of a new game: no score, no lines, level 1.
void draw_new_game_screen(int beep_on, int new_stones_on) {
    draw_game_screen(beep_on, new_stones_on, 0, 0, 1);
}

// The intro pages as they read, text row by text row from column 1, with
// the colour of each row's top pixel row; every pixel row below it is 2
// lower. Rows without text are empty.
struct page_row {
    int top_colour;
    const char* text;
};

const page_row page_1_rows[] = {
    {145, "     ZANTIK is a special BLOKAR. If"},   // 9
    {145, "     you simply wish to play Blokar"},   // 10
    {145, "     you can do so. But there's the"},   // 11
    {145, "     possibility of adding seven new"},  // 12
    {145, "     stones to the standard 7 ones."},   // 13
    {145, "     For every new stone you'll get"},   // 14
    {145, "     twice the score as normally."},     // 15
    {229, "     KEYS:"},                            // 16
    {229, "     [S] to add/remove new stones"},     // 17
    {229, "     [B] to switch full-line-BEEP!"},    // 18
    {229, "     [N] toggles NEXT-information"},     // 19
    {229, "     [P] PAUSE-mode on/off"},            // 20
    {229, "     [T] Immediate 'game over'"},        // 21
    {0, ""},                                        // 22
    {124, "     Press SPACE to continue!"},         // 23
};

const page_row page_2_rows[] = {
    {229, "     CONTROLS:"},                        // 11
    {229, "     [4]/[6] moves stone left/right"},   // 12
    {229, "     [2]     drops stone immediately"},  // 13
    {229, "             (you get more points)"},    // 14
    {229, "     [5] or  turn stone clockwise,"},    // 15
    {229, "     Enter   if there's enough space"},  // 16
    {229, "     [+]     to skip to next level"},    // 17
    {229, "             ->more points, faster!"},   // 18
    {229, "     Shft[A] to remeasure CPU-speed"},   // 19
    {0, ""},                                        // 20
    {103, "     Now have much fun!!!"},             // 21
    {0, ""},                                        // 22
    {124, "     Press SPACE to continue!"},         // 23
};

// Paints the text of page rows from text row first_row down, each row's
// cells from its first letter on.
template <size_t n>
void paint_page(model& m, int first_row, const page_row (&rows)[n]) {
    for (size_t k = 0; k < n; ++k) {
        const std::string line = rows[k].text;
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) {
            continue;
        }
        int colours[8];
        for (int j = 0; j < 8; ++j) {
            colours[j] = rows[k].top_colour - 2 * j;
        }
        m.text(first_row + static_cast<int>(k), static_cast<int>(start) + 1, line.substr(start),
               colours);
    }
}

model intro_page_1_model() {
    model m;
    m.border(191);
    m.draw("zantik.pic", 125, 22);
    m.draw("pxqlogo.pic", 23, 10);
    m.draw("tversion.pic", 215, 30);
    paint_page(m, 9, page_1_rows);
    return m;
}

model intro_page_2_model() {
    model m = intro_page_1_model();
    m.fill(10, 64, 310, 190, 0);
    paint_page(m, 11, page_2_rows);
    return m;
}

// The screen at the first register load of every fade, and the number of
// keys read by then.
struct watched_fades {
    std::vector<screen> screens;
    std::vector<size_t> log_lines;
    void watch() {
        set_register_load_observer([this] {
            if (headless_counters().register_loads % 101 == 1) {
                screens.push_back(screen_pixels());
                log_lines.push_back(headless_log().size());
            }
        });
    }
    ~watched_fades() { set_register_load_observer(nullptr); }
};

int run_main() {
    try {
        zantik_main();
    } catch (const program_stop& stop) {
        return stop.status;
    }
    return 0;
}

}  // namespace

// ---- tests --------------------------------------------------------------------------

TEST(screens, every_border_clears_the_screen_and_draws_seven_outlines) {
    start_in(make_scratch_folder());
    for (int base : {191, 65, 192, 150}) {
        SCOPED_TRACE("base " + std::to_string(base));
        fill_screen_pattern();
        draw_border(base);
        model m;
        m.border(base);
        EXPECT_EQ(first_difference(screen_pixels(), m.pixels), "");
        // Layer by layer, on all four edges.
        const screen found = screen_pixels();
        for (int s = 0; s <= 6; ++s) {
            EXPECT_EQ(found[s * 320 + 160], base + 2 * s);
            EXPECT_EQ(found[(199 - s) * 320 + 160], base + 2 * s);
            EXPECT_EQ(found[100 * 320 + s], base + 2 * s);
            EXPECT_EQ(found[100 * 320 + 319 - s], base + 2 * s);
        }
        EXPECT_EQ(found[7 * 320 + 7], 0);
    }
}

TEST(screens, the_game_screen_matches_its_layout_pixel_for_pixel) {
    for (bool pictures : {true, false}) {
        SCOPED_TRACE(pictures ? "with pictures" : "without picture files");
        start_in(folder_with_pictures(pictures));
        fill_screen_pattern();
        draw_new_game_screen(-1, -1);
        EXPECT_EQ(first_difference(screen_pixels(), game_screen_model(pictures, -1, -1).pixels),
                  "");
    }
}

TEST(screens, the_well_frame_has_four_layers_and_is_open_at_the_top) {
    start_in(folder_with_pictures(true));
    draw_new_game_screen(-1, -1);
    for (int s = 0; s <= 3; ++s) {
        const int c = 150 + 3 * s;
        EXPECT_EQ(get_pixel(88 + s, 8), c) << "layer " << s;
        EXPECT_EQ(get_pixel(88 + s, 191 - s), c);
        EXPECT_EQ(get_pixel(195 - s, 8), c);
        EXPECT_EQ(get_pixel(195 - s, 191 - s), c);
        EXPECT_EQ(get_pixel(140, 191 - s), c);
        EXPECT_EQ(get_pixel(88 + s, 7), 0) << "above the frame";
    }
    // Nothing over the well's cells or across the top.
    for (int x = 92; x <= 191; ++x) {
        for (int y = 7; y <= 187; ++y) {
            ASSERT_EQ(get_pixel(x, y), 0) << x << ", " << y;
        }
    }
}

TEST(screens, the_next_frame_leaves_the_caption_gap_open_in_all_17_layers) {
    start_in(folder_with_pictures(true));
    draw_new_game_screen(-1, -1);
    for (int s = 0; s <= 16; ++s) {
        SCOPED_TRACE("layer " + std::to_string(s));
        const int y = 104 - s;
        EXPECT_EQ(get_pixel(230, y), 229 - s);
        EXPECT_EQ(get_pixel(277, y), 229 - s);
        EXPECT_EQ(get_pixel(222 - s, y), 229 - s);
        EXPECT_EQ(get_pixel(287 + s, y), 229 - s);
        EXPECT_EQ(get_pixel(254, 141 + s), 229 - s);
        for (int x = 231; x <= 276; ++x) {
            EXPECT_EQ(get_pixel(x, y), caption_colour(x - 231, y - 88)) << "x " << x;
        }
    }
    for (int x = 223; x <= 286; ++x) {
        for (int y = 105; y <= 140; ++y) {
            ASSERT_EQ(get_pixel(x, y), 0) << "inside the box at " << x << ", " << y;
        }
    }
}

TEST(screens, score_panel_rows_take_their_gradient_colour) {
    start_in(folder_with_pictures(true));
    draw_new_game_screen(-1, -1);
    // Fill pixels away from the captions and figures.
    for (int y = 18; y <= 69; ++y) {
        EXPECT_EQ(get_pixel(200, y), panel_row_colour(y)) << "row " << y;
        EXPECT_EQ(get_pixel(308, y), panel_row_colour(y)) << "row " << y;
    }
    EXPECT_EQ(get_pixel(200, 38), 103) << "row 38 is walked twice and keeps 103";
    EXPECT_EQ(get_pixel(200, 39), 101);
    EXPECT_EQ(get_pixel(200, 57), 83);
    EXPECT_EQ(get_pixel(200, 58), 84);
    EXPECT_EQ(get_pixel(200, 69), 95);
    // Caption pixels of colour 93 take their row's colour; others keep theirs.
    EXPECT_EQ(get_pixel(216 + 1, 24 + 14), 103);  // tscore.pic, row 38
    EXPECT_EQ(get_pixel(216 + 1, 24 + 15), 101);  // row 39
    EXPECT_EQ(get_pixel(216 + 2, 56 + 1), 83);    // tlevel.pic, row 57
    EXPECT_EQ(get_pixel(216 + 2, 56 + 2), 84);    // row 58
    EXPECT_EQ(get_pixel(216 + 0, 24 + 0), 5);
    EXPECT_EQ(get_pixel(216 + 3, 24 + 2), 0);
    EXPECT_EQ(get_pixel(216 + 1, 56 + 5), 8);
    // No pixel of the fill colour is left in the panel, except on the
    // rows whose gradient colour is 93 (28 and 47).
    for (int y = 18; y <= 69; ++y) {
        for (int x = 199; x <= 309; ++x) {
            ASSERT_TRUE(get_pixel(x, y) != 93 || panel_row_colour(y) == 93) << x << ", " << y;
        }
    }
    // Edges.
    EXPECT_EQ(get_pixel(198, 17), 98);
    EXPECT_EQ(get_pixel(310, 69), 98);
    EXPECT_EQ(get_pixel(198, 70), 90);
    EXPECT_EQ(get_pixel(310, 70), 90);
}

TEST(screens, the_option_lights_follow_beep_and_new_stones_and_next_stays_as_drawn) {
    struct lights_case {
        int beep_on, new_stones_on;
    };
    const lights_case cases[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("beep " + std::to_string(c.beep_on) + ", new stones " +
                     std::to_string(c.new_stones_on));
        start_in(folder_with_pictures(true));
        draw_new_game_screen(c.beep_on, c.new_stones_on);
        const int states[] = {c.new_stones_on, 0, c.beep_on};  // slots 1, 2, 3
        for (int slot = 1; slot <= 3; ++slot) {
            const int left = 218 + 30 * (slot - 1);
            for (int k = 0; k < 6; ++k) {
                const int drawn = k < 3 ? on_colours[k] : off_colours[k - 3];
                int wanted = drawn;
                if (states[slot - 1] == -1) {
                    wanted = off_colours[k % 3];
                } else if (states[slot - 1] == 1) {
                    wanted = on_colours[k % 3];
                }
                EXPECT_EQ(get_pixel(left + 4 + k, 180), wanted)
                    << "slot " << slot << " light " << k;
            }
            const int corner = states[slot - 1] == -1 ? 84 : 92;
            EXPECT_EQ(get_pixel(left, 175), corner) << "slot " << slot;
            EXPECT_EQ(get_pixel(left + 20, 195), corner) << "slot " << slot;
            // Just outside the box nothing is switched.
            EXPECT_EQ(get_pixel(left - 1, 185), 100);
            EXPECT_EQ(get_pixel(left + 21, 185), 100);
            EXPECT_EQ(get_pixel(left + 10, 174), 100);
            EXPECT_EQ(get_pixel(left + 10, 196), 100);
        }
        EXPECT_EQ(first_difference(screen_pixels(),
                                   game_screen_model(true, c.beep_on, c.new_stones_on).pixels),
                  "");
    }
}

TEST(screens, the_intro_pages_show_their_shaded_texts_and_wait_for_space) {
    start_in(folder_with_pictures(true), "a<space>b<enter><space>");
    watched_fades fades;
    fades.watch();
    show_intro();
    ASSERT_EQ(fades.screens.size(), 2u);
    EXPECT_EQ(first_difference(fades.screens[0], intro_page_1_model().pixels), "") << "page 1";
    EXPECT_EQ(first_difference(fades.screens[1], intro_page_2_model().pixels), "") << "page 2";
    // Page 1 fades in before any key; page 2 fades out after the second
    // space, the other keys being read and ignored.
    EXPECT_EQ(fades.log_lines[0], 0u);
    const std::vector<std::string> keys(headless_log().begin(), headless_log().end());
    EXPECT_EQ(keys, (std::vector<std::string>{"key 97", "key 32", "key 98", "key 13", "key 32"}));
    EXPECT_EQ(fades.log_lines[1], 5u);
    EXPECT_EQ(headless_counters().register_loads, 202);
    uint8_t registers[768];
    copy_registers(registers);
    EXPECT_EQ(std::vector<uint8_t>(registers, registers + 768), std::vector<uint8_t>(768, 0));
}

TEST(screens, intro_labels_are_shaded_from_base_plus_20_at_the_top_to_base_plus_6) {
    start_in(folder_with_pictures(false), "<space><space>");
    watched_fades fades;
    fades.watch();
    show_intro();
    ASSERT_EQ(fades.screens.size(), 2u);
    const int press[8] = {124, 122, 120, 118, 116, 114, 112, 110};
    const int keys[8] = {229, 227, 225, 223, 221, 219, 217, 215};
    const int fun[8] = {103, 101, 99, 97, 95, 93, 91, 89};
    const int description[8] = {145, 143, 141, 139, 137, 135, 133, 131};
    EXPECT_EQ(shaded_text_mismatch(fades.screens[0], 23, 6, "Press SPACE to continue!", press), "");
    EXPECT_EQ(
        shaded_text_mismatch(fades.screens[0], 9, 6, "ZANTIK is a special BLOKAR. If", description),
        "");
    EXPECT_EQ(shaded_text_mismatch(fades.screens[0], 21, 6, "[T] Immediate 'game over'", keys), "");
    EXPECT_EQ(shaded_text_mismatch(fades.screens[1], 21, 6, "Now have much fun!!!", fun), "");
    EXPECT_EQ(
        shaded_text_mismatch(fades.screens[1], 13, 6, "[2]     drops stone immediately", keys), "");
    for (const screen& page : fades.screens) {
        for (uint8_t pixel : page) {
            ASSERT_NE(pixel, 22) << "a label pixel left in its marker colour";
        }
    }
}

TEST(screens, the_game_over_picture_replaces_its_rectangle_and_nothing_else) {
    start_in(folder_with_pictures(true), "q<space>");
    draw_new_game_screen(-1, -1);
    // Some stones in the well and in the NEXT box, under and beside the
    // picture's rectangle (23, 87)..(142, 126).
    set_colour(44);
    draw_rectangle(filled, 92, 100, 131, 107);
    draw_rectangle(filled, 140, 180, 171, 187);
    draw_rectangle(filled, 230, 110, 261, 117);
    model expected;
    expected.pixels = screen_pixels();
    expected.draw("tover.pic", 23, 87);

    watched_fades fades;
    fades.watch();
    show_game_over();
    ASSERT_EQ(fades.screens.size(), 1u);
    EXPECT_EQ(fades.log_lines[0], 2u) << "the fade out follows the space";
    EXPECT_EQ(first_difference(fades.screens[0], expected.pixels), "");
    EXPECT_EQ(first_difference(screen_pixels(), expected.pixels), "") << "after the fade out";
    EXPECT_EQ(headless_counters().register_loads, 101);
}

TEST(screens, a_restarted_game_starts_on_the_game_screen_with_its_lights_reset) {
    const std::string folder = folder_with_pictures(true);
    // First game: BEEP and new stones on, then game over, no place, Restart;
    // the second game ends with X.
    start_in(folder, "<space><space>bst<space>rX");
    watched_fades fades;
    fades.watch();
    EXPECT_EQ(run_main(), 0);
    // intro in, intro out, game in, game over out, top ten in, restart out,
    // second game in, end out: no intro in the second game.
    ASSERT_EQ(fades.screens.size(), 8u);
    const screen start = game_screen_model(true, -1, -1).pixels;
    EXPECT_EQ(first_difference(fades.screens[2], start), "") << "first game";
    EXPECT_EQ(first_difference(fades.screens[6], start), "") << "second game";
    // The game-over screen still shows the lights switched on in play.
    const screen& over = fades.screens[3];
    EXPECT_EQ(over[180 * 320 + 218 + 4], 100);
    EXPECT_EQ(over[180 * 320 + 278 + 4], 100);
}

// The generated art: its NEXT light is drawn on, and the game screen
// switches the other two off.
TEST(screens, with_the_game_art_only_the_next_light_shows_on_at_game_start) {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    if (!file_exists(folder + "/toptions.pic")) {
        GTEST_SKIP() << "the game art has not been generated into " << ZANTIK_GAME_DIR;
    }
    start_in(folder);
    draw_new_game_screen(-1, -1);
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        int on = 0;
        int off = 0;
        const int left = 218 + 30 * (slot - 1);
        for (int x = left; x <= left + 20; ++x) {
            for (int y = 175; y <= 195; ++y) {
                const int c = get_pixel(x, y);
                on += c == 100 || c == 95 || c == 92;
                off += c == 88 || c == 86 || c == 84;
            }
        }
        if (slot == 2) {
            EXPECT_GT(on, 0);
            EXPECT_EQ(off, 0);
        } else {
            EXPECT_EQ(on, 0);
            EXPECT_GT(off, 0);
        }
    }
}
