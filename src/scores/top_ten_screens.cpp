// The top ten's two screens: the congratulations with the name entry, and
// the table with its End or Restart prompt.
#include "scores/top_ten_screens.h"

#include <string>

#include "display/screens/pictures.h"
#include "display/screens/recolour.h"
#include "display/screens/screens.h"
#include "display/services.h"

namespace {

// The name entry takes up to 19 typed characters, of which 18 are kept.
constexpr int typed_name_size = 20;

void show_congratulations(int place) {
    draw_border(192);
    set_text_colour(124);
    // Places count from 0, so place 0 reads "number 1!". The string must outlive the loop below,
    // since rows keeps only a pointer into it.
    const std::string number = "number " + std::to_string(place + 1) + "!";
    const char* rows[] = {"CONGRATULATIONS!",
                          "You are one of the top ten",
                          "BLOKAR-players in this game!",
                          "To be more precise you are",
                          number.c_str(),
                          nullptr,
                          "Please enter your name:"};
    for (int i = 0; i < 7; ++i) {
        // The null entry leaves text row 8 blank.
        if (rows[i] != nullptr) {
            set_text_position(4 + i, 7);
            output_text(rows[i]);
        }
    }
    // Text row n starts at pixel row 8 * (n - 1), so s = 3 to 9 covers the text rows 4 to 10
    // written above.
    for (int s = 3; s <= 9; ++s) {
        recolour_rows(48, 300, 8 * s, 7, 1, 124, 110, 2);
    }
    fade_palette(palette_file, +1);
}

}  // namespace

void enter_high_score(high_score_table& table, int score) {
    // This place serves only the check and the message. save_new_entry looks it up again and
    // merges with the files, so the saved place can differ.
    const int place = find_place(table, score);
    if (place > 9) {
        return;
    }
    show_congratulations(place);
    discard_line_input();
    set_text_position(11, 7);
    char typed[typed_name_size] = {};
    read_line(typed, typed_name_size);
    // The result can be ignored: a failed save is reported there and the entry stays in the table
    // as unsaved.
    save_new_entry(table, score, typed);
    fade_palette(palette_file, -1);
}

int show_top_ten(const high_score_table& table) {
    draw_border(150);
    draw_picture(120, 30, "ttop.pic");
    recolour_rows(120, 200, 48, 18, -1, 187, 169, 1);
    set_text_colour(61);
    for (int s = 0; s <= 9; ++s) {
        // Number 10 starts one column further left, so its full stop lines up with those of 1 to
        // 9.
        set_text_position(s + 10, s == 9 ? 7 : 8);
        const std::string place = std::to_string(s + 1) + ". " + std::to_string(table[s].score);
        output_text(place.c_str());
        set_text_position(s + 10, 18);
        // The stored name ends in a newline, but each row sets its own position, so the next is
        // not shifted.
        output_text(table[s].name.data());
        recolour_rows(48, 300, 8 * (s + 9), 7, 1, 61, 47, 2);
    }
    set_text_position(22, 7);
    output_text("[E]nd or [R]estart ?");
    recolour_rows(42, 212, 168, 7, 1, 61, 194, 2);
    fade_palette(palette_file, +1);
    for (;;) {
        const int key = read_key();
        // Any other key, capitals included, is ignored and the wait goes on.
        if (key == 'e' || key == 'r') {
            return key;
        }
    }
}
