// Recolouring effects and shaded labels.
#include "display/screens/recolour.h"

#include <utility>

#include "display/services.h"

void recolour_box(int x1, int y1, int x2, int y2, int from, int to) {
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    set_colour(to);
    for (int x = x1; x <= x2; ++x) {
        for (int y = y1; y <= y2; ++y) {
            if (get_pixel(x, y) == from) {
                set_pixel(x, y);
            }
        }
    }
}

// Row l of the walk (y0 + l * step) takes base + inc * l by its position
// alone, whether or not earlier rows had pixels to change.
void recolour_rows(int x1, int x2, int y0, int n, int step, int from, int base, int inc) {
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    for (int l = 0; l <= n; ++l) {
        const int y = y0 + l * step;
        set_colour(base + inc * l);
        for (int x = x1; x <= x2; ++x) {
            if (get_pixel(x, y) == from) {
                set_pixel(x, y);
            }
        }
    }
}

void show_option(int state, int slot) {
    // Off and on colours of a light, in the order they are replaced.
    static const int pairs[3][2] = {{88, 100}, {86, 95}, {84, 92}};
    const int x1 = 218 + 30 * (slot - 1);
    for (const auto& pair : pairs) {
        const int from = state == 1 ? pair[0] : pair[1];
        const int to = state == 1 ? pair[1] : pair[0];
        recolour_box(x1, 175, x1 + 20, 195, from, to);
    }
}

void draw_label(int column, int row, int base, const char* text) {
    constexpr int label_marker = 22;
    set_text_colour(label_marker);
    set_text_position(row, column);
    output_text(text);
    recolour_rows(8 * column - 8, 310, 8 * row - 1, 7, -1, label_marker, base + 6, 2);
}
