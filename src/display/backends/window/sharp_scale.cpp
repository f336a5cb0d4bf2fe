/*
 * Scales the screen to the window with blending only where two source pixels meet, and redoes only
 * what changed. resize_scaled_picture must come first: it computes the taps, which name two source
 * pixels and a weight for each shown column and row. update_scaled_picture then works in two
 * passes, first across into one line per screen row, then down into the final pixels, and reports
 * the rows it rewrote as runs.
 */
#include "display/backends/window/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/platform/machine_sizes.h"

namespace {

// Blends two colours, weight 0..256 of the second, two channels at a time.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0)
        return a;
    uint32_t keep = 256 - weight;
    // Two channels lie 16 bits apart, and as the weights add up to 256 a sum reaches at most 255 *
    // 256 = 65280, so it never carries into its neighbour. The other pair is left unshifted, as
    // its products already stand in the right place.
    uint32_t rb = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8;
    uint32_t ag = ((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

}  // namespace

std::vector<scale_tap> sharp_scale_taps(int source, int scale, int shown) {
    std::vector<scale_tap> taps(std::max(shown, 0));
    const int enlarged = source * scale;
    for (int i = 0; i < shown; ++i) {
        // The shown pixel's centre in the enlarged picture.
        double u = (i + 0.5) * enlarged / shown - 0.5;
        // When enlarging, the outermost centres can fall outside the picture: 640 shown as 960
        // starts at about -0.17, which becomes 0.
        u = std::clamp(u, 0.0, static_cast<double>(enlarged - 1));
        int left = static_cast<int>(std::floor(u));
        int right = std::min(left + 1, enlarged - 1);
        // With source 320, scale 5 and 1440 shown, pixel 4 has its centre at 4.5: left 4 and right
        // 5 lie in source pixels 0 and 1, so they blend with weight 128.
        int weight = static_cast<int>(std::lround((u - left) * 256));
        scale_tap& tap = taps[i];
        tap.first = static_cast<uint16_t>(left / scale);
        tap.second = static_cast<uint16_t>(right / scale);
        // Both halves in one source pixel: no blending at all.
        tap.weight = tap.first == tap.second ? 0 : static_cast<uint16_t>(weight);
        // Rounding can give the second pixel the full weight; written as a plain copy of it, the
        // row pass can use memcpy.
        if (tap.weight == 256) {
            tap.first = tap.second;
            tap.weight = 0;
        }
    }
    return taps;
}

void resize_scaled_picture(scaled_picture& picture, int width, int height, int scale_x,
                           int scale_y) {
    picture.width = width;
    picture.height = height;
    picture.columns = sharp_scale_taps(screen_width, scale_x, width);
    picture.rows = sharp_scale_taps(screen_height, scale_y, height);
    picture.across.assign(static_cast<size_t>(width) * screen_height, 0);
    picture.pixels.assign(static_cast<size_t>(width) * height, 0);
    // The pixels were just cleared, so the next update must redo every row even if the screen is
    // the same.
    picture.valid = false;
}

void update_scaled_picture(scaled_picture& picture, const uint8_t* screen_320x200,
                           const uint32_t* colours_256, std::vector<std::pair<int, int>>& runs) {
    const size_t width = static_cast<size_t>(picture.width);
    // The colours are compared whole: one changed entry redoes all rows, even if no pixel uses it.
    // This flag also keeps the row comparison from reading last_screen before it has been filled.
    bool all = !picture.valid || picture.last_colours.size() != 256 ||
               !std::equal(colours_256, colours_256 + 256, picture.last_colours.begin());
    bool changed[screen_height];
    bool any = false;
    for (int y = 0; y < screen_height; ++y) {
        const uint8_t* row = screen_320x200 + y * screen_width;
        changed[y] = all || std::memcmp(row, picture.last_screen.data() + y * screen_width,
                                        screen_width) != 0;
        any = any || changed[y];
        if (!changed[y])
            continue;
        uint32_t* across = picture.across.data() + y * width;
        for (size_t x = 0; x < width; ++x) {
            const scale_tap& tap = picture.columns[x];
            across[x] =
                blend(colours_256[row[tap.first]], colours_256[row[tap.second]], tap.weight);
        }
    }
    picture.last_screen.assign(screen_320x200, screen_320x200 + screen_size);
    picture.last_colours.assign(colours_256, colours_256 + 256);
    picture.valid = true;
    // The copies above are up to date and no run is added.
    if (!any)
        return;
    int run_start = -1;
    // Goes one past the last row, so that a run reaching the bottom is closed too.
    for (int y = 0; y <= picture.height; ++y) {
        bool redo = false;
        if (y < picture.height) {
            const scale_tap& tap = picture.rows[y];
            // A shown row depends on up to two screen rows, so a change in either one redoes it.
            redo = changed[tap.first] || changed[tap.second];
        }
        if (redo) {
            const scale_tap& tap = picture.rows[y];
            const uint32_t* upper = picture.across.data() + tap.first * width;
            uint32_t* target = picture.pixels.data() + y * width;
            if (tap.weight == 0) {
                std::memcpy(target, upper, width * sizeof(uint32_t));
            } else {
                const uint32_t* lower = picture.across.data() + tap.second * width;
                for (size_t x = 0; x < width; ++x)
                    target[x] = blend(upper[x], lower[x], tap.weight);
            }
            if (run_start < 0)
                run_start = y;
        } else if (run_start >= 0) {
            // The end is exclusive: rows 10 to 14 give (10, 15). Runs are added to what the
            // caller's vector already holds.
            runs.emplace_back(run_start, y);
            run_start = -1;
        }
    }
}
