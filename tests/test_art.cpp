// The generated art: the palette file, the picture file layout, the size
// of every picture and the marker colours the game recolours.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "art.h"
#include "display/standard_palette.h"
#include "fonts.h"
#include "pic_file.h"
#include "test_support.h"

namespace {

// Each entry starts a ramp that the tests below read as 21 palette entries, base to base + 20. The
// first covers 20..40 and the last 209..229. The bases are 21 apart, so neighbouring ramps touch
// but share no entry.
const int ramp_bases[10] = {20, 41, 62, 83, 104, 125, 146, 167, 188, 209};

// The weights add up to 100 and are not divided out, so with registers of 0..63 the result runs
// from 0 to 6300 (63, 63, 63). The limits 1200 and 4000 used below are on this scale.
int brightness(const std::vector<uint8_t>& block, int i) {
    return 30 * block[i * 3] + 59 * block[i * 3 + 1] + 11 * block[i * 3 + 2];
}

// An index counts once however many pixels use it, so the size of the set is the number of
// different colours in the picture.
std::set<int> colours_of(const picture& p) {
    return std::set<int>(p.pixels.begin(), p.pixels.end());
}

int count_colour(const picture& p, int colour) {
    return static_cast<int>(std::count(p.pixels.begin(), p.pixels.end(), colour));
}

// The right edge is exclusive, because it comes from a width, while lamp_box_bottom is itself the
// last row of the box. The loops over the boxes below use the same bounds.
bool in_lamp_box(int x, int y, int box) {
    return x >= lamp_box_left[box] && x < lamp_box_left[box] + lamp_box_width &&
           y >= lamp_box_top && y <= lamp_box_bottom;
}

}  // namespace

TEST(Palette, FileLayoutMatchesTheRegisters) {
    std::vector<uint8_t> file = palette_file();
    // 256 colours of three registers, each stored as a two-byte word: 256 * 3 * 2 = 1536.
    ASSERT_EQ(file.size(), 1536u);
    uint8_t block[768];
    standard_palette(block);
    for (int i = 0; i < 768; ++i) {
        // Register byte i sits in the low byte of word i, at offset 2i, with the high byte after
        // it. Word 5, for example, is bytes 10 and 11.
        EXPECT_EQ(file[i * 2], block[i]) << "word " << i;
        EXPECT_EQ(file[i * 2 + 1], 0) << "high byte of word " << i;
        // A VGA colour register holds six bits, so 63 is full strength.
        EXPECT_LE(block[i], 63) << "register byte " << i;
    }
    // Entry 0 must be pure black in all three registers.
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(block[2], 0);
}

TEST(Palette, EveryRampGetsBrighterStepByStep) {
    std::vector<uint8_t> block = palette_block();
    for (int base : ramp_bases) {
        // Starts at 1 because each step is compared with the one before it: 20 comparisons for the
        // 21 entries of a ramp. Equal neighbours fail too.
        for (int k = 1; k < 21; ++k)
            EXPECT_GT(brightness(block, base + k), brightness(block, base + k - 1))
                << "ramp " << base << " step " << k;
        // From near black to a bright colour.
        EXPECT_LT(brightness(block, base), 1200) << "ramp " << base;
        // The top step must pass 4000 of the possible 6300. The caption test uses the same 4000 to
        // tell letter pixels from darker ones.
        EXPECT_GT(brightness(block, base + 20), 4000) << "ramp " << base;
    }
}

TEST(Palette, StoneColoursAreFarApart) {
    // The ring colours of two stones (base + 6 .. base + 15) must not be
    // mistaken for each other: compare their middle colours.
    std::vector<uint8_t> block = palette_block();
    // b starts after a, so each of the 45 pairs of ramps is compared once and no ramp with itself.
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            int i = ramp_bases[a] + 12, j = ramp_bases[b] + 12;
            // The bytes are widened to int before the subtraction, so a difference may be negative
            // without wrapping; squaring then removes the sign.
            int dr = block[i * 3] - block[j * 3];
            int dg = block[i * 3 + 1] - block[j * 3 + 1];
            int db = block[i * 3 + 2] - block[j * 3 + 2];
            // Compares squared distances, which saves a square root: the colours must lie more
            // than 15 register steps apart. A difference of exactly 15 in one channel alone gives
            // 225 and fails.
            EXPECT_GT(dr * dr + dg * dg + db * db, 15 * 15)
                << "ramps " << ramp_bases[a] << " and " << ramp_bases[b];
        }
}

TEST(PicFile, PixelWordsAreStoredColumnByColumn) {
    // Width and height differ, so a writer or reader that swaps them, or that goes row by row,
    // cannot pass by chance.
    picture p = blank_picture(3, 2, 0);
    // Indexed by row, then column. The values all differ, so each pixel word shows which pixel it
    // came from, and 255 is the largest index a byte can hold.
    const int values[2][3] = {{1, 2, 3}, {4, 5, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pic_put(p, x, y, values[y][x]);
    // The lead is filler and no real palette, which shows that the 1536 bytes in front are copied
    // as given.
    std::vector<uint8_t> lead(1536, 7);
    std::vector<uint8_t> bytes = pic_file_bytes(p, lead);
    // 1536 bytes of lead and two size words make 1540; six pixels of two bytes each add 12. It is
    // an ASSERT because the lines below index up to byte 1551.
    ASSERT_EQ(bytes.size(), 1540u + 12u);
    EXPECT_TRUE(std::equal(lead.begin(), lead.end(), bytes.begin()));
    // The width word comes first, then the height word, both with the low byte first.
    EXPECT_EQ(bytes[1536], 3);
    EXPECT_EQ(bytes[1537], 0);
    EXPECT_EQ(bytes[1538], 2);
    EXPECT_EQ(bytes[1539], 0);
    // Column 0 top to bottom, then column 1, then column 2.
    const int expected[6] = {1, 4, 2, 5, 3, 255};
    for (int k = 0; k < 6; ++k) {
        // Pixel (x, y) is word x * height + y. Pixel (1, 0) is word 1 * 2 + 0 = 2, at byte 1544,
        // and holds 2.
        EXPECT_EQ(bytes[1540 + 2 * k], expected[k]) << "pixel word " << k;
        EXPECT_EQ(bytes[1541 + 2 * k], 0) << "high byte of pixel word " << k;
    }
    // The round trip: parsing the bytes must give back the same size and the same pixels in the
    // picture's own order.
    picture back;
    std::string error;
    ASSERT_TRUE(parse_pic_file(bytes, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, p.pixels);
}

TEST(PicFile, ShortFilesAndOversizePicturesAreRefused) {
    picture p = blank_picture(4, 4, 9);
    std::vector<uint8_t> bytes = pic_file_bytes(p, palette_file());
    std::string error;
    picture back;
    // An empty file, a file one byte short of the end of the size words (1540), and a whole file
    // that lacks just the last byte of its last pixel word.
    for (size_t size : {size_t{0}, size_t{1539}, bytes.size() - 1}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
        EXPECT_FALSE(parse_pic_file(cut, back, error)) << size << " bytes";
        EXPECT_FALSE(error.empty());
    }
    // 256 is refused for each side on its own, with the other side at 1, so a check on the area
    // alone would not pass.
    EXPECT_THROW(pic_file_bytes(blank_picture(256, 1, 0), palette_file()), std::invalid_argument);
    EXPECT_THROW(pic_file_bytes(blank_picture(1, 256, 0), palette_file()), std::invalid_argument);
}

struct size_case {
    const char* name;
    // A std::function, so that the table can hold plain drawing functions as well as lambdas that
    // fix a caption's text.
    std::function<picture()> draw;
    int max_width, max_height;
    int at_x, at_y;  // where the game puts it (any screen position for -1)
};

TEST(Pictures, EachFitsItsPlace) {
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
        // The limits are inclusive: a picture may fill its place exactly.
        EXPECT_LE(p.width, c.max_width);
        EXPECT_LE(p.height, c.max_height);
        EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * p.height);
        // The screen check can be tighter than the size limits. The banner at y 87 may be at most
        // 200 - 87 = 113 rows high, although its own limit is 255.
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
    EXPECT_GE(23 + game_over_picture().width - 1, 191);
}

TEST(Pictures, LampsUseTheirColoursInsideTheBoxesOnly) {
    picture p = options_picture();
    // The middle box is drawn lit and boxes 0 and 2 unlit, so one picture shows both states.
    const int on_box = 1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int c = pic_get(p, x, y);
            // The rule runs one way: a lamp colour must lie in a box of its state, but a box may
            // hold other colours too.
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
                // The k-th off colour turns into the k-th on colour. Pixels in no lamp colour pass
                // through unchanged and so must be the same in both boxes.
                for (int k = 0; k < 3; ++k)
                    if (off == lamp_off[k])
                        off = lamp_on[k];
                EXPECT_EQ(off, on) << "box " << box << " at " << i << "," << y;
            }
    }
    // Two boxes are unlit and one is lit, with the same shape, so four pixels of an on colour go
    // with eight of its off colour.
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(count_colour(p, lamp_on[k]), 4) << lamp_on[k];
        EXPECT_GE(count_colour(p, lamp_off[k]), 8) << lamp_off[k];
    }
}

TEST(Pictures, CaptionsAreLightLettersOnTheMarkerBackground) {
    std::vector<uint8_t> block = palette_block();
    for (const char* text : {"SCORE", "LINES", "LEVEL"}) {
        SCOPED_TRACE(text);
        picture p = caption_picture(text);
        // The whole border is background, so the gradient frames the words.
        for (int x = 0; x < p.width; ++x) {
            EXPECT_EQ(pic_get(p, x, 0), caption_background);
            EXPECT_EQ(pic_get(p, x, p.height - 1), caption_background);
        }
        for (int y = 0; y < p.height; ++y)
            EXPECT_EQ(pic_get(p, p.width - 1, y), caption_background);
        // The letters: every bright pixel, spanning the text's full width.
        int left = p.width, right = -1, bright = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                int c = pic_get(p, x, y);
                // Background and darker pixels are passed over, so they do not widen the measured
                // text.
                if (c == caption_background || brightness(block, c) < 4000)
                    continue;
                ++bright;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_GE(bright, 60);
        // Both ends are inclusive: letters from column 3 to 42 are 40 columns wide. text_width
        // must give exactly the columns the letters cover.
        EXPECT_EQ(right - left + 1, text_width(caption_font(), text));
        EXPECT_GT(count_colour(p, caption_background), p.width * p.height / 2);
    }
    EXPECT_NE(caption_picture("SCORE").pixels, caption_picture("LEVEL").pixels);
}

TEST(Pictures, TopTenHeadingIsGradedLettersOnBlack) {
    picture p = top_ten_picture();
    // The set must match exactly, so a third colour, such as a smoothed edge, fails as well as a
    // missing one.
    EXPECT_EQ(colours_of(p), (std::set<int>{0, heading_letters}));
    EXPECT_GE(count_colour(p, heading_letters), 200);
    // The first and last columns stay black, so no letter touches a side of the picture.
    for (int y = 0; y < p.height; ++y) {
        EXPECT_EQ(pic_get(p, 0, y), 0);
        EXPECT_EQ(pic_get(p, p.width - 1, y), 0);
    }
}

TEST(Pictures, NoMarkerColoursWhereTheGameWouldRecolourThem) {
    // The game recolours 93 only in the captions and 187 only in the
    // heading; other pictures keep clear of both, so that they never pick
    // up a recolouring meant for one of those.
    const std::function<picture()> others[] = {title_picture,   version_picture, logo_picture,
                                               options_picture, next_picture,    game_over_picture};
    for (const auto& draw : others) {
        // A set's count is 0 or 1, so a single pixel in a marker colour is enough to fail.
        std::set<int> used = colours_of(draw());
        EXPECT_EQ(used.count(caption_background), 0u);
        EXPECT_EQ(used.count(heading_letters), 0u);
    }
}

TEST(ArtFiles, GeneratorWritesTheSameBytesEveryRun) {
    std::vector<art_file> files = art_files();
    const std::vector<std::string> names = {
        "pxqstnd.pal", "zantik.pic", "tversion.pic", "pxqlogo.pic", "toptions.pic", "tnext.pic",
        "tscore.pic",  "tlines.pic", "tlevel.pic",   "tover.pic",   "ttop.pic"};
    // The names are compared by position, so the order of the files is checked too; equal sizes
    // first keep files[i] in range.
    ASSERT_EQ(files.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(files[i].name, names[i]);

    const std::string tool = ZANTIK_BINARY_DIR "/tools/art/zantik-art" ZANTIK_EXE;
    // Each run gets a folder of its own, so the second cannot pass on files the first left there.
    std::string first = make_scratch_folder(), second = make_scratch_folder();
    ASSERT_EQ(run_process({tool, first}), 0);
    ASSERT_EQ(run_process({tool, second}), 0);
    for (const art_file& f : files) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> a = read_file(first + "/" + f.name);
        // The first run's file is compared with the bytes made in this process, then the second
        // run's file and the game's copy with the first. EXPECT_TRUE keeps a mismatch from
        // printing thousands of bytes.
        EXPECT_TRUE(a == f.bytes);
        EXPECT_TRUE(read_file(second + "/" + f.name) == a);
        // The build's own copy in the game's folder is the same.
        EXPECT_TRUE(read_file(std::string(ZANTIK_GAME_DIR) + "/" + f.name) == a);
    }
}

TEST(ArtFiles, PicturesReadBackAsDrawnWithThePaletteInFront) {
    std::vector<uint8_t> pal = palette_file();
    const std::pair<const char*, picture> drawn[] = {{"zantik.pic", title_picture()},
                                                     {"toptions.pic", options_picture()},
                                                     {"tscore.pic", caption_picture("SCORE")},
                                                     {"tover.pic", game_over_picture()},
                                                     {"ttop.pic", top_ten_picture()}};
    std::vector<art_file> files = art_files();
    for (const auto& [name, p] : drawn) {
        SCOPED_TRACE(name);
        // Looked up by name, so this test does not depend on the order of art_files.
        auto f = std::find_if(files.begin(), files.end(),
                              [&](const art_file& a) { return a.name == name; });
        ASSERT_NE(f, files.end());
        // Must come before the comparison below, which reads 1536 bytes from the start of the
        // file.
        ASSERT_GE(f->bytes.size(), 1536u);
        EXPECT_TRUE(std::equal(pal.begin(), pal.end(), f->bytes.begin()));
        picture back;
        std::string error;
        ASSERT_TRUE(parse_pic_file(f->bytes, back, error)) << error;
        EXPECT_EQ(back.width, p.width);
        EXPECT_EQ(back.height, p.height);
        EXPECT_EQ(back.pixels, p.pixels);
        // Nothing may follow the last pixel word. A picture of 46 x 14, for example, takes 1540 +
        // 2 * 644 = 2828 bytes.
        EXPECT_EQ(f->bytes.size(), 1540u + 2u * p.width * p.height);
    }
}
