/*
 * Makes a square icon with straight alpha from an emblem of any proportions. The background is
 * cleared inward from the edges, the emblem is centred in a transparent square, and that square is
 * enlarged by a whole factor and averaged down to the wanted size. The enlarged square is never
 * stored: its pixels are worked out from the emblem as the averaging asks for them.
 */
#include "display/formats/icon_image.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// 0xAARRGGBB with the alpha of the background cleared, where the corner's
// colour reaches in from the edge (4-connected).
std::vector<uint32_t> without_background(const emblem_picture& emblem) {
    std::vector<uint32_t> pixels = emblem.argb;
    const int w = emblem.width, h = emblem.height;
    // Needs at least one pixel; icon_from_emblem returns before the call for an empty emblem.
    const uint32_t background = pixels[0];
    std::vector<std::pair<int, int>> todo;
    std::vector<bool> seen(pixels.size(), false);
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        const size_t at = static_cast<size_t>(y) * w + x;
        if (seen[at] || pixels[at] != background)
            return;
        // Marked when queued, not when taken out, so a pixel enters the list at most once.
        seen[at] = true;
        todo.emplace_back(x, y);
    };
    // Every border pixel is a possible start, so background parts cut off from the corner are
    // cleared too. An enclosed area of the same colour stays opaque.
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        pixels[static_cast<size_t>(y) * w + x] &= 0x00FFFFFFu;
        visit(x + 1, y);
        visit(x - 1, y);
        visit(x, y + 1);
        visit(x, y - 1);
    }
    return pixels;
}

}  // namespace

rgba_image icon_from_emblem(const emblem_picture& emblem, int size) {
    rgba_image icon;
    icon.width = size;
    icon.height = size;
    icon.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    if (emblem.width < 1 || emblem.height < 1 || size < 1)
        return icon;
    const std::vector<uint32_t> pixels = without_background(emblem);

    // The square, enlarged k times, seen through size x size windows of
    // span x span of its pixels.
    const int side = std::max(emblem.width, emblem.height);
    const int left = (side - emblem.width) / 2, top = (side - emblem.height) / 2;
    // Rounded up so that a window is never narrower than one enlarged pixel: side 48 and size 64
    // give k = 2 and span = 48 * 2 / 64 = 1.5.
    const int k = (size + side - 1) / side;
    const double span = static_cast<double>(side) * k / size;
    auto square_pixel = [&](int x, int y) -> uint32_t {
        // Coordinates in the margin around the emblem fall outside its bounds and count as
        // transparent.
        const int ex = x / k - left, ey = y / k - top;
        if (ex < 0 || ey < 0 || ex >= emblem.width || ey >= emblem.height)
            return 0;
        return pixels[static_cast<size_t>(ey) * emblem.width + ex];
    };
    for (int oy = 0; oy < size; ++oy) {
        const double y0 = oy * span, y1 = (oy + 1) * span;
        for (int ox = 0; ox < size; ++ox) {
            const double x0 = ox * span, x1 = (ox + 1) * span;
            double sum[4] = {0, 0, 0, 0};  // alpha-weighted r, g, b; alpha
            for (int y = static_cast<int>(y0); y < y1; ++y) {
                // The part of this row inside the window: with span 1.5 the second window runs
                // from 1.5 to 3, taking half of row 1 and all of row 2.
                const double cover_y = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                for (int x = static_cast<int>(x0); x < x1; ++x) {
                    const double cover =
                        cover_y * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                    const uint32_t p = square_pixel(x, y);
                    const double alpha = (p >> 24) / 255.0 * cover;
                    sum[0] += ((p >> 16) & 255) * alpha;
                    sum[1] += ((p >> 8) & 255) * alpha;
                    sum[2] += (p & 255) * alpha;
                    sum[3] += alpha;
                }
            }
            uint8_t* out = &icon.rgba[(static_cast<size_t>(oy) * size + ox) * 4];
            const double area = span * span;
            const long alpha = std::lround(sum[3] / area * 255.0);
            // The pixel stays transparent black from the initial fill, and the division by sum[3]
            // below never meets zero.
            if (alpha == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(std::lround(sum[c] / sum[3]));
            out[3] = static_cast<uint8_t>(alpha);
        }
    }
    return icon;
}
