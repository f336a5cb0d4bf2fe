// The score panel's figures: text in the panel's cells, their backgrounds
// shaded to continue the panel's gradient.
#include "display/screens/panel.h"

#include <string>

#include "display/screens/recolour.h"
#include "display/services.h"

namespace {

void write_figure(int row, int value) {
    set_text_position(row, 34);
    output_text(std::to_string(value).c_str());
}

}  // namespace

void draw_panel_figures(int score, int lines, int level) {
    set_text_colour(166);
    write_figure(4, score);
    write_figure(6, lines);
    write_figure(8, level);
    recolour_rows(262, 307, 24, 7, 1, 0, 89, 1);
    recolour_rows(262, 292, 47, 7, -1, 0, 93, 1);
    recolour_box(262, 56, 282, 56, 0, 84);
    recolour_rows(262, 282, 57, 6, 1, 0, 83, 1);
}

void draw_level_figure(int level) {
    set_text_colour(166);
    write_figure(8, level);
    recolour_box(262, 56, 282, 56, 0, 84);
    recolour_rows(262, 282, 57, 6, 1, 0, 83, 1);
}
