// The window's sharp scaling: whole multiples then smoothing, against
// a picture made the long way; only changed rows redone; blends only
// at the edges between neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "display/backends/window/scaling.h"
#include "display/backends/window/sharp_scale.h"

namespace {

// The same picture made the long way: enlarged by whole multiples with
// nearest neighbour, then sampled linearly at each shown pixel's centre.
uint32_t reference_pixel(const std::vector<uint32_t>& source, int sx, int sy, int w, int h, int x,
                         int y) {
    // The enlarged picture is never stored. Only its size is needed here, and big() below works
    // out any of its pixels from the source.
    const int big_w = 320 * sx;
    const int big_h = 200 * sy;
    // Pixel centres lie at half steps, hence the + 0.5 before scaling and the - 0.5 after. With sx
    // 3 and w 960, u is exactly x and nothing is blended. The clamp keeps u at 0 or more, so that
    // the cast below rounds down, and at the last column or less.
    double u = std::clamp((x + 0.5) * big_w / w - 0.5, 0.0, big_w - 1.0);
    double v = std::clamp((y + 0.5) * big_h / h - 0.5, 0.0, big_h - 1.0);
    int u0 = static_cast<int>(u), v0 = static_cast<int>(v);
    // At the right and bottom borders there is no next pixel. The last one then stands in for its
    // own neighbour, which keeps the lookup inside the source.
    int u1 = std::min(u0 + 1, big_w - 1), v1 = std::min(v0 + 1, big_h - 1);
    double fu = u - u0, fv = v - v0;
    // With sx 3, the enlarged columns 0, 1 and 2 all read source column 0, and column 3 reads
    // source column 1.
    auto big = [&](int bx, int by) { return source[(by / sy) * 320 + bx / sx]; };
    uint32_t result = 0;
    // Each of the four bytes is blended by itself, along x in both rows first and then along y, so
    // that nothing carries from one channel into the next.
    for (int shift = 0; shift < 32; shift += 8) {
        auto c = [&](uint32_t p) { return static_cast<double>((p >> shift) & 255); };
        double top = c(big(u0, v0)) * (1 - fu) + c(big(u1, v0)) * fu;
        double bottom = c(big(u0, v1)) * (1 - fu) + c(big(u1, v1)) * fu;
        result |= static_cast<uint32_t>(std::lround(top * (1 - fv) + bottom * fv)) << shift;
    }
    return result;
}

std::vector<uint8_t> random_screen(uint32_t seed) {
    std::vector<uint8_t> screen(320 * 200);
    for (uint8_t& p : screen) {
        // Unsigned arithmetic wraps, so a seed gives the same screen on every run. The byte is
        // taken from bits 16 to 23 because the low bits of such a generator repeat after a few
        // steps.
        seed = seed * 1103515245u + 12345u;
        p = static_cast<uint8_t>(seed >> 16);
    }
    return screen;
}

std::vector<uint32_t> random_colours(uint32_t seed) {
    std::vector<uint32_t> colours(256);
    for (uint32_t& c : colours) {
        seed = seed * 1103515245u + 12345u;
        // The shift leaves the top byte zero, so alpha is 255 in every colour and the other 24
        // bits are random.
        c = 0xFF000000u | (seed >> 8);
    }
    return colours;
}

// Sizes a picture for a window of this size but draws nothing into it. The tests call
// update_scaled_picture before they look at its pixels.
scaled_picture picture_for(int width, int height) {
    picture_layout layout = layout_picture(width, height);
    scaled_picture picture;
    resize_scaled_picture(picture, layout.shown.w, layout.shown.h, layout.scale_x, layout.scale_y);
    return picture;
}

TEST(sharp_scale, matches_whole_multiples_then_smoothing) {
    std::vector<uint8_t> screen = random_screen(7);
    std::vector<uint32_t> colours = random_colours(11);
    std::vector<uint32_t> source(320 * 200);
    for (int i = 0; i < 320 * 200; ++i)
        source[i] = colours[screen[i]];
    // The sizes cover whole multiples across (960 is 3 * 320), fractions (533 / 320), and no
    // enlarging across with a little down (320 by 240).
    for (auto size : std::vector<std::pair<int, int>>{
             {960, 720}, {533, 400}, {1440, 1080}, {1280, 960}, {320, 240}}) {
        picture_layout layout = layout_picture(size.first, size.second);
        const int w = layout.shown.w, h = layout.shown.h;
        scaled_picture picture = picture_for(size.first, size.second);
        std::vector<std::pair<int, int>> runs;
        update_scaled_picture(picture, screen.data(), colours.data(), runs);
        // A run is a first row and the row after the last. A new picture has shown nothing yet, so
        // its first update must report every row.
        EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, h}})) << w << "x" << h;
        int worst = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t got = picture.pixels[static_cast<size_t>(y) * w + x];
                uint32_t want = reference_pixel(source, layout.scale_x, layout.scale_y, w, h, x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    // The bytes become signed before the subtraction, as an unsigned difference
                    // below zero would wrap to a huge number.
                    int d = std::abs(static_cast<int>((got >> shift) & 255) -
                                     static_cast<int>((want >> shift) & 255));
                    worst = std::max(worst, d);
                }
            }
        }
        // Two steps out of 255 leave room for rounding in the blend weights. Between random
        // colours, a wrong neighbour would usually miss by far more.
        EXPECT_LE(worst, 2) << w << "x" << h;
    }
}

TEST(sharp_scale, a_frame_redoes_only_the_rows_that_changed) {
    std::vector<uint8_t> screen = random_screen(3);
    std::vector<uint32_t> colours = random_colours(5);
    scaled_picture picture = picture_for(960, 720);
    std::vector<std::pair<int, int>> runs;
    update_scaled_picture(picture, screen.data(), colours.data(), runs);

    // The first update left the run {0, 720} here. It is cleared so that only what the next call
    // reports is counted.
    runs.clear();
    update_scaled_picture(picture, screen.data(), colours.data(), runs);
    EXPECT_TRUE(runs.empty()) << "nothing changed";

    // One pixel in screen row 100: rows 100 * 3.6 = 360 up to 363.6 of 720.
    screen[100 * 320 + 17] ^= 0x55;
    runs.clear();
    update_scaled_picture(picture, screen.data(), colours.data(), runs);
    ASSERT_EQ(runs.size(), 1u);
    // The bounds leave one row on either side of 360 to 363 for blending with the neighbouring
    // screen rows. The end is exclusive, so 365 allows row 364.
    EXPECT_GE(runs[0].first, 359);
    EXPECT_LE(runs[0].second, 365);
    EXPECT_GE(runs[0].second - runs[0].first, 3);
    // A picture built from nothing out of the same screen must equal the one updated in part. This
    // catches a changed row that was left out of the run.
    scaled_picture fresh = picture_for(960, 720);
    std::vector<std::pair<int, int>> fresh_runs;
    update_scaled_picture(fresh, screen.data(), colours.data(), fresh_runs);
    EXPECT_EQ(picture.pixels, fresh.pixels);

    // Two rows far apart: two runs.
    screen[10 * 320] ^= 1;
    // The two changes sit in the first and the last column, so both ends of a row are compared.
    // They show near rows 36 and 684, too far apart for one run.
    screen[190 * 320 + 319] ^= 1;
    runs.clear();
    update_scaled_picture(picture, screen.data(), colours.data(), runs);
    EXPECT_EQ(runs.size(), 2u);

    // One colour register: the whole picture.
    colours[200] ^= 0x00010101u;
    runs.clear();
    update_scaled_picture(picture, screen.data(), colours.data(), runs);
    // No screen byte changed this time, so comparing the screen alone would miss it. A changed
    // colour redoes every row, also those that do not use it.
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 720}}));
}

TEST(sharp_scale, blends_only_neighbours_and_only_at_their_edges) {
    for (auto side : std::vector<std::pair<int, int>>{
             {320, 960}, {200, 720}, {320, 533}, {200, 1080}, {200, 240}}) {
        int source = side.first, shown = side.second;
        // Rounds up to the next whole multiple: 533 from 320 gives 852 / 320 = 2, and 720 from 200
        // gives 919 / 200 = 4.
        int scale = (shown + source - 1) / source;
        std::vector<scale_tap> taps = sharp_scale_taps(source, scale, shown);
        ASSERT_EQ(static_cast<int>(taps.size()), shown);
        int blended = 0;
        for (int i = 0; i < shown; ++i) {
            const scale_tap& t = taps[i];
            ASSERT_TRUE(t.second == t.first || t.second == t.first + 1) << shown << " " << i;
            ASSERT_LE(t.weight, 255);
            if (i > 0) {
                // The source position may stay the same from one shown pixel to the next but never
                // goes back.
                ASSERT_GE(t.first, taps[i - 1].first);
            }
            blended += t.weight != 0 ? 1 : 0;
        }
        // From two shown pixels per source pixel on, each source pixel's
        // centre is shown as the pixel itself.
        for (int s = 0; shown >= 2 * source && s < source; ++s) {
            // For 720 rows from 200, source row 100 has its centre at 100.5 * 3.6 = 361.8, which
            // lies in shown row 361.
            int centre = static_cast<int>((s + 0.5) * shown / source);
            EXPECT_EQ(taps[centre].weight, 0) << shown << " " << s;
            EXPECT_EQ(taps[centre].first, s) << shown << " " << s;
        }
        // At most one blended shown pixel per edge between source pixels.
        EXPECT_LE(blended, source - 1) << shown;
    }
    // A whole multiple blends nothing.
    for (const scale_tap& t : sharp_scale_taps(320, 3, 960))
        EXPECT_EQ(t.weight, 0);
}

}  // namespace
