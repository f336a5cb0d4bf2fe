// Tests for the game's 8 x 8 font: coverage of the printable range, the
// blank glyph outside it, legibility of look-alike characters and the
// placement of glyphs in the cell.
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <string>

#include "display/platform/font.h"

namespace {

int pixel_count(const uint8_t* rows) {
    int count = 0;
    for (int r = 0; r < 8; ++r)
        count += static_cast<int>(std::bitset<8>(rows[r]).count());
    return count;
}

int pixel_difference(unsigned char a, unsigned char b) {
    const uint8_t* ga = glyph_rows(a);
    const uint8_t* gb = glyph_rows(b);
    int count = 0;
    for (int r = 0; r < 8; ++r)
        count += static_cast<int>(std::bitset<8>(ga[r] ^ gb[r]).count());
    return count;
}

// Row bits mirrored about the centre of the seven letter columns (bits 7..1).
uint8_t mirror_seven_columns(uint8_t row) {
    uint8_t mirrored = 0;
    for (int x = 0; x < 7; ++x) {
        if (row & (0x80 >> x))
            mirrored |= static_cast<uint8_t>(0x80 >> (6 - x));
    }
    return mirrored | (row & 1);
}

std::string describe(unsigned char c) {
    return "character " + std::to_string(c) + " '" + std::string(1, static_cast<char>(c)) + "'";
}

}  // namespace

TEST(font, characters_outside_printable_range_give_the_blank_glyph) {
    const uint8_t blank[8] = {};
    for (int c : {0, 1, 31, 32, 127, 128, 200, 255}) {
        EXPECT_EQ(std::memcmp(glyph_rows(static_cast<unsigned char>(c)), blank, 8), 0)
            << "character " << c;
    }
}

TEST(font, printable_glyphs_are_drawn_and_pairwise_distinct) {
    for (int c = 33; c <= 126; ++c) {
        EXPECT_GT(pixel_count(glyph_rows(static_cast<unsigned char>(c))), 0) << describe(c);
    }
    for (int a = 32; a <= 126; ++a) {
        for (int b = a + 1; b <= 126; ++b) {
            EXPECT_NE(std::memcmp(glyph_rows(static_cast<unsigned char>(a)),
                                  glyph_rows(static_cast<unsigned char>(b)), 8),
                      0)
                << describe(a) << " and " << describe(b);
        }
    }
}

TEST(font, look_alike_characters_differ_by_several_pixels) {
    const char* pairs[] = {"0O", "0o", "1l", "1I", "lI", "I|", "l|", "5S", "8B", "2Z",
                           "6G", "GO", "CG", "co", "gq", "gy", "(<", ")>", "'`"};
    for (const char* pair : pairs) {
        EXPECT_GE(pixel_difference(pair[0], pair[1]), 3) << pair;
    }
}

TEST(font, glyphs_keep_the_spacing_column_and_the_baseline) {
    // Only the underscore runs into the eighth column, so that it joins up.
    for (int c = 32; c <= 126; ++c) {
        if (c == '_')
            continue;
        const uint8_t* g = glyph_rows(static_cast<unsigned char>(c));
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(g[r] & 1, 0) << describe(c) << " row " << r;
    }
    // Capitals and digits stand on rows 0..6; row 7 is left to descenders.
    for (const char* set : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"}) {
        for (const char* p = set; *p; ++p) {
            const uint8_t* g = glyph_rows(*p);
            EXPECT_NE(g[0], 0) << describe(*p);
            EXPECT_NE(g[6], 0) << describe(*p);
            EXPECT_EQ(g[7], 0) << describe(*p);
        }
    }
    // Small letters without ascenders or descenders fill the x-height.
    for (const char* p = "acemnorsuvwxz"; *p; ++p) {
        const uint8_t* g = glyph_rows(*p);
        EXPECT_EQ(g[0] | g[1] | g[7], 0) << describe(*p);
        EXPECT_NE(g[2], 0) << describe(*p);
        EXPECT_NE(g[6], 0) << describe(*p);
    }
    for (const char* p = "gjpqy"; *p; ++p)
        EXPECT_NE(glyph_rows(*p)[7], 0) << describe(*p);
    for (const char* p = "bdhklt"; *p; ++p)
        EXPECT_EQ(glyph_rows(*p)[7], 0) << describe(*p);
}

TEST(font, hand_checked_shapes) {
    // Bit 7 is the leftmost pixel: 'L' has its stem on the left.
    const uint8_t* l = glyph_rows('L');
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(l[r], 0xC0) << "L row " << r;
    EXPECT_EQ(l[6], 0xFE);
    EXPECT_EQ(l[7], 0x00);

    // 'I' reads the same upside down within rows 0..6.
    const uint8_t* i = glyph_rows('I');
    for (int r = 0; r <= 6; ++r)
        EXPECT_EQ(i[r], i[6 - r]) << "I row " << r;
    EXPECT_NE(i[0], i[3]);
    EXPECT_EQ(i[7], 0);

    // '|' is one unbroken bar through all eight rows.
    const uint8_t* bar = glyph_rows('|');
    EXPECT_NE(bar[0], 0);
    for (int r = 1; r < 8; ++r)
        EXPECT_EQ(bar[r], bar[0]) << "| row " << r;

    // '-' is a single row, clear of the top row and the baseline.
    const uint8_t* minus = glyph_rows('-');
    int minus_rows = 0;
    for (int r = 0; r < 8; ++r)
        minus_rows += minus[r] != 0;
    EXPECT_EQ(minus_rows, 1);
    EXPECT_EQ(minus[7] | minus[6] | minus[0], 0);

    // '.' sits on the baseline; ',' drops below it.
    EXPECT_NE(glyph_rows('.')[6], 0);
    EXPECT_EQ(glyph_rows('.')[7], 0);
    EXPECT_NE(glyph_rows(',')[7], 0);

    // Symmetric letters mirror left to right about their middle column.
    for (const char* p = "AHMOUVWX8ovwx"; *p; ++p) {
        const uint8_t* g = glyph_rows(*p);
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(mirror_seven_columns(g[r]), g[r]) << describe(*p) << " row " << r;
        }
    }
}
