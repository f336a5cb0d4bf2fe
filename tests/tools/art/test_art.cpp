// The generated art: the palette file, the picture file layout, the size
// of every picture and the marker colours the game recolours.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "art.h"
#include "display/platform/font.h"
#include "display/platform/standard_palette.h"
#include "fonts.h"
#include "pic_file.h"
#include "test_support.h"

namespace {

const int ramp_bases[10] = {20, 41, 62, 83, 104, 125, 146, 167, 188, 209};

int brightness(const std::vector<uint8_t>& block, int i) {
    return 30 * block[i * 3] + 59 * block[i * 3 + 1] + 11 * block[i * 3 + 2];
}

std::set<int> colours_of(const picture& p) {
    return std::set<int>(p.pixels.begin(), p.pixels.end());
}

int count_colour(const picture& p, int colour) {
    return static_cast<int>(std::count(p.pixels.begin(), p.pixels.end(), colour));
}

bool in_lamp_box(int x, int y, int box) {
    return x >= lamp_box_left[box] && x < lamp_box_left[box] + lamp_box_width &&
           y >= lamp_box_top && y <= lamp_box_bottom;
}

}  // namespace

TEST(palette, file_layout_matches_the_registers) {
    std::vector<uint8_t> file = standard_palette_bytes();
    ASSERT_EQ(file.size(), 1536u);
    uint8_t block[768];
    standard_palette(block);
    for (int i = 0; i < 768; ++i) {
        EXPECT_EQ(file[i * 2], block[i]) << "word " << i;
        EXPECT_EQ(file[i * 2 + 1], 0) << "high byte of word " << i;
        EXPECT_LE(block[i], 63) << "register byte " << i;
    }
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(block[2], 0);
}

TEST(palette, every_ramp_gets_brighter_step_by_step) {
    std::vector<uint8_t> block = palette_block();
    for (int base : ramp_bases) {
        for (int k = 1; k < 21; ++k)
            EXPECT_GT(brightness(block, base + k), brightness(block, base + k - 1))
                << "ramp " << base << " step " << k;
        // From near black to a bright colour.
        EXPECT_LT(brightness(block, base), 1200) << "ramp " << base;
        EXPECT_GT(brightness(block, base + 20), 4000) << "ramp " << base;
    }
}

TEST(palette, stone_colours_are_far_apart) {
    // The ring colours of two stones (base + 6 .. base + 15) must not be
    // mistaken for each other: compare their middle colours.
    std::vector<uint8_t> block = palette_block();
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            int i = ramp_bases[a] + 12, j = ramp_bases[b] + 12;
            int dr = block[i * 3] - block[j * 3];
            int dg = block[i * 3 + 1] - block[j * 3 + 1];
            int db = block[i * 3 + 2] - block[j * 3 + 2];
            EXPECT_GT(dr * dr + dg * dg + db * db, 15 * 15)
                << "ramps " << ramp_bases[a] << " and " << ramp_bases[b];
        }
}

TEST(pic_file, pixel_words_are_stored_column_by_column) {
    picture p = blank_picture(3, 2, 0);
    const int values[2][3] = {{1, 2, 3}, {4, 5, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pic_put(p, x, y, values[y][x]);
    std::vector<uint8_t> lead(1536, 7);
    std::vector<uint8_t> bytes = pic_file_bytes(p, lead);
    ASSERT_EQ(bytes.size(), 1540u + 12u);
    EXPECT_TRUE(std::equal(lead.begin(), lead.end(), bytes.begin()));
    EXPECT_EQ(bytes[1536], 3);
    EXPECT_EQ(bytes[1537], 0);
    EXPECT_EQ(bytes[1538], 2);
    EXPECT_EQ(bytes[1539], 0);
    // Column 0 top to bottom, then column 1, then column 2.
    const int expected[6] = {1, 4, 2, 5, 3, 255};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(bytes[1540 + 2 * k], expected[k]) << "pixel word " << k;
        EXPECT_EQ(bytes[1541 + 2 * k], 0) << "high byte of pixel word " << k;
    }
    picture back;
    std::string error;
    ASSERT_TRUE(parse_pic_file(bytes, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, p.pixels);
}

TEST(pic_file, short_files_and_oversize_pictures_are_refused) {
    picture p = blank_picture(4, 4, 9);
    std::vector<uint8_t> bytes = pic_file_bytes(p, standard_palette_bytes());
    std::string error;
    picture back;
    for (size_t size : {size_t{0}, size_t{1539}, bytes.size() - 1}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
        EXPECT_FALSE(parse_pic_file(cut, back, error)) << size << " bytes";
        EXPECT_FALSE(error.empty());
    }
    EXPECT_THROW(pic_file_bytes(blank_picture(256, 1, 0), standard_palette_bytes()),
                 std::invalid_argument);
    EXPECT_THROW(pic_file_bytes(blank_picture(1, 256, 0), standard_palette_bytes()),
                 std::invalid_argument);
}

struct size_case {
    const char* name;
    std::function<picture()> draw;
    int max_width, max_height;
    int at_x, at_y;  // where the game puts it (any screen position for -1)
};

TEST(art_pictures, each_fits_its_place) {
    const size_case cases[] = {
        {"zantik.pic", title_picture, 75, 40, 13, 10},
        {"tversion.pic", version_picture, 73, 34, -1, -1},
        {"pxqlogo.pic", logo_picture, 81, 51, -1, -1},
        {"toptions.pic", options_picture, 98, 31, 215, 162},
        {"tnext.pic", next_picture, 46, 17, 231, 88},
        {"tscore.pic", [] { return caption_picture("SCORE"); }, 46, 14, 216, 24},
        {"tlines.pic", [] { return caption_picture("LINES"); }, 46, 14, 216, 40},
        {"tlevel.pic", [] { return caption_picture("LEVEL"); }, 46, 14, 216, 56},
        {"tover.pic", game_over_picture, 255, 255, 23, 87},
        {"ttop.pic", top_ten_picture, 81, 19, 120, 30},
    };
    for (const size_case& c : cases) {
        picture p = c.draw();
        SCOPED_TRACE(c.name);
        EXPECT_GT(p.width, 0);
        EXPECT_GT(p.height, 0);
        EXPECT_LE(p.width, c.max_width);
        EXPECT_LE(p.height, c.max_height);
        EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * p.height);
        if (c.at_x >= 0) {
            EXPECT_LE(c.at_x + p.width, 320);
            EXPECT_LE(c.at_y + p.height, 200);
        }
        // Something is drawn: no picture is a single flat colour.
        EXPECT_GE(colours_of(p).size(), 2u);
    }
    // The title also stands on the intro page.
    EXPECT_LE(125 + title_picture().width, 320);
    // The options stay clear of the bottom rows.
    EXPECT_LE(162 + options_picture().height, 193);
    // Captions are between 8 and 14 rows high.
    for (const char* text : {"SCORE", "LINES", "LEVEL"})
        EXPECT_GE(caption_picture(text).height, 8) << text;
    // The banner, drawn from x 23, spans the whole well, x 92..191.
    picture banner = game_over_picture();
    const int banner_right = 23 + banner.width - 1;
    EXPECT_GE(banner_right, 191);
    // The NEXT caption stands in the gap x 231..276, y 88..104 of the
    // NEXT frame: the banner covers all of it or ends before it, never
    // leaving part of the word beside it.
    EXPECT_TRUE(banner_right < 231 || (banner_right >= 276 && 87 + banner.height - 1 >= 104))
        << "banner ends at x " << banner_right;
}

struct clearance_case {
    const char* where;
    std::function<picture()> draw;
    int at_x, at_y;
    // The screen rectangle that its pixels other than black stay inside:
    // one pixel or more inside the border (x 0..6 and 313..319, y 0..6 and
    // 193..199), the well frame (x 88..91 and 192..195, down to y 191), the
    // NEXT frame (down to y 157) and the first line of intro text (y 64).
    int left, top, right, bottom;
};

TEST(art_pictures, keep_a_black_pixel_between_themselves_and_what_is_beside_them) {
    const clearance_case cases[] = {
        {"title on the game screen", title_picture, 13, 10, 8, 8, 86, 191},
        {"version on the game screen", version_picture, 15, 50, 8, 8, 86, 191},
        {"logo on the game screen", logo_picture, 7, 142, 8, 8, 86, 191},
        {"options on the game screen", options_picture, 215, 162, 197, 159, 311, 191},
        {"logo on the intro page", logo_picture, 23, 10, 8, 8, 311, 62},
        {"title on the intro page", title_picture, 125, 22, 8, 8, 311, 62},
        {"version on the intro page", version_picture, 215, 30, 8, 8, 311, 62},
        {"heading of the top ten", top_ten_picture, 120, 30, 8, 8, 311, 70},
    };
    for (const clearance_case& c : cases) {
        SCOPED_TRACE(c.where);
        picture p = c.draw();
        int outside = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                if (pic_get(p, x, y) == 0)
                    continue;
                const int sx = c.at_x + x, sy = c.at_y + y;
                if (sx < c.left || sx > c.right || sy < c.top || sy > c.bottom) {
                    if (++outside == 1)
                        ADD_FAILURE() << "pixel at " << sx << "," << sy;
                }
            }
        EXPECT_EQ(outside, 0);
    }
}

TEST(art_pictures, lamps_use_their_colours_inside_the_boxes_only) {
    picture p = options_picture();
    const int on_box = 1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int c = pic_get(p, x, y);
            for (int k = 0; k < 3; ++k) {
                if (c == lamp_off[k]) {
                    EXPECT_TRUE(in_lamp_box(x, y, 0) || in_lamp_box(x, y, 2))
                        << "off colour " << c << " at " << x << "," << y;
                }
                if (c == lamp_on[k]) {
                    EXPECT_TRUE(in_lamp_box(x, y, on_box))
                        << "on colour " << c << " at " << x << "," << y;
                }
            }
        }
    // Each lamp has all three of its colours, and switching one lamp's
    // colours to the other state gives exactly the other lamp.
    for (int box : {0, 2}) {
        for (int y = lamp_box_top; y <= lamp_box_bottom; ++y)
            for (int i = 0; i < lamp_box_width; ++i) {
                int off = pic_get(p, lamp_box_left[box] + i, y);
                int on = pic_get(p, lamp_box_left[on_box] + i, y);
                for (int k = 0; k < 3; ++k)
                    if (off == lamp_off[k])
                        off = lamp_on[k];
                EXPECT_EQ(off, on) << "box " << box << " at " << i << "," << y;
            }
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(count_colour(p, lamp_on[k]), 4) << lamp_on[k];
        EXPECT_GE(count_colour(p, lamp_off[k]), 8) << lamp_off[k];
    }
}

TEST(art_pictures, captions_are_light_letters_on_the_marker_background) {
    std::vector<uint8_t> block = palette_block();
    for (const char* text : {"SCORE", "LINES", "LEVEL"}) {
        SCOPED_TRACE(text);
        picture p = caption_picture(text);
        // The sides and the bottom row are background, so the gradient
        // frames the words; the top row is the top of the letters.
        for (int x = 0; x < p.width; ++x)
            EXPECT_EQ(pic_get(p, x, p.height - 1), caption_background);
        for (int y = 0; y < p.height; ++y) {
            EXPECT_EQ(pic_get(p, 0, y), caption_background);
            EXPECT_EQ(pic_get(p, p.width - 1, y), caption_background);
        }
        // The letters: every pixel that is not background is bright (no
        // shadow, as the figures beside them have none), spanning the
        // text's full width.
        int left = p.width, right = -1, bright = 0, dark = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                int c = pic_get(p, x, y);
                if (c == caption_background)
                    continue;
                if (brightness(block, c) < 4000) {
                    if (++dark == 1)
                        ADD_FAILURE() << "dark colour " << c << " at " << x << "," << y;
                    continue;
                }
                ++bright;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_EQ(dark, 0);
        EXPECT_GE(bright, 60);
        EXPECT_EQ(right - left + 1, text_width(caption_font(), text));
        EXPECT_GT(count_colour(p, caption_background), p.width * p.height / 2);
    }
    EXPECT_NE(caption_picture("SCORE").pixels, caption_picture("LEVEL").pixels);
}

TEST(art_pictures, captions_share_the_figures_baseline) {
    std::vector<uint8_t> block = palette_block();
    // The figures are the game's 8 x 8 text in rows 4, 6 and 8 (y 24, 40
    // and 56); the captions are drawn at those same y. So the rows holding
    // a caption's letters (its bright pixels) are the rows of its cell that
    // hold ink of the digits in the game's font.
    int ink_top = 8, ink_bottom = -1;
    for (char d = '0'; d <= '9'; ++d) {
        const uint8_t* rows = glyph_rows(static_cast<unsigned char>(d));
        for (int j = 0; j < 8; ++j)
            if (rows[j] != 0) {
                ink_top = std::min(ink_top, j);
                ink_bottom = std::max(ink_bottom, j);
            }
    }
    ASSERT_LE(ink_top, ink_bottom);
    const struct {
        const char* text;
        int caption_y, figure_row;
    } captions[] = {{"SCORE", 24, 4}, {"LINES", 40, 6}, {"LEVEL", 56, 8}};
    for (const auto& c : captions) {
        SCOPED_TRACE(c.text);
        picture p = caption_picture(c.text);
        int top = p.height, bottom = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (pic_get(p, x, y) != caption_background &&
                    brightness(block, pic_get(p, x, y)) >= 4000) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const int cell_y = 8 * (c.figure_row - 1);
        EXPECT_EQ(c.caption_y + top, cell_y + ink_top);
        EXPECT_EQ(c.caption_y + bottom, cell_y + ink_bottom);
    }
}

TEST(art_pictures, top_ten_heading_is_graded_letters_on_black) {
    picture p = top_ten_picture();
    EXPECT_EQ(colours_of(p), (std::set<int>{0, heading_letters}));
    EXPECT_GE(count_colour(p, heading_letters), 200);
    for (int y = 0; y < p.height; ++y) {
        EXPECT_EQ(pic_get(p, 0, y), 0);
        EXPECT_EQ(pic_get(p, p.width - 1, y), 0);
    }
}

TEST(art_pictures, no_marker_colours_where_the_game_would_recolour_them) {
    // The game recolours 93 only in the captions and 187 only in the
    // heading; other pictures keep clear of both, so that they never pick
    // up a recolouring meant for one of those.
    const std::function<picture()> others[] = {title_picture,   version_picture, logo_picture,
                                               options_picture, next_picture,    game_over_picture};
    for (const auto& draw : others) {
        std::set<int> used = colours_of(draw());
        EXPECT_EQ(used.count(caption_background), 0u);
        EXPECT_EQ(used.count(heading_letters), 0u);
    }
}

TEST(art_files, generator_writes_the_same_bytes_every_run) {
    std::vector<art_file> files = art_files();
    const std::vector<std::string> names = {
        "pxqstnd.pal", "zantik.pic", "tversion.pic", "pxqlogo.pic", "toptions.pic", "tnext.pic",
        "tscore.pic",  "tlines.pic", "tlevel.pic",   "tover.pic",   "ttop.pic"};
    ASSERT_EQ(files.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(files[i].name, names[i]);

    const std::string tool = ZANTIK_BINARY_DIR "/tools/art/zantik-art" ZANTIK_EXE;
    std::string first = make_scratch_folder(), second = make_scratch_folder();
    ASSERT_EQ(run_process({tool, first}), 0);
    ASSERT_EQ(run_process({tool, second}), 0);
    for (const art_file& f : files) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> a = read_file(first + "/" + f.name);
        EXPECT_TRUE(a == f.bytes);
        EXPECT_TRUE(read_file(second + "/" + f.name) == a);
        // The build's own copy in the game's folder is the same.
        EXPECT_TRUE(read_file(std::string(ZANTIK_GAME_DIR) + "/" + f.name) == a);
    }
}

TEST(art_files, pictures_read_back_as_drawn_with_the_palette_in_front) {
    std::vector<uint8_t> pal = standard_palette_bytes();
    const std::pair<const char*, picture> drawn[] = {{"zantik.pic", title_picture()},
                                                     {"toptions.pic", options_picture()},
                                                     {"tscore.pic", caption_picture("SCORE")},
                                                     {"tover.pic", game_over_picture()},
                                                     {"ttop.pic", top_ten_picture()}};
    std::vector<art_file> files = art_files();
    for (const auto& [name, p] : drawn) {
        SCOPED_TRACE(name);
        auto f = std::find_if(files.begin(), files.end(),
                              [&](const art_file& a) { return a.name == name; });
        ASSERT_NE(f, files.end());
        ASSERT_GE(f->bytes.size(), 1536u);
        EXPECT_TRUE(std::equal(pal.begin(), pal.end(), f->bytes.begin()));
        picture back;
        std::string error;
        ASSERT_TRUE(parse_pic_file(f->bytes, back, error)) << error;
        EXPECT_EQ(back.width, p.width);
        EXPECT_EQ(back.height, p.height);
        EXPECT_EQ(back.pixels, p.pixels);
        EXPECT_EQ(f->bytes.size(), 1540u + 2u * p.width * p.height);
    }
}
