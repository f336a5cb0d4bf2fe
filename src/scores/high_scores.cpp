// The top ten. "topnames.top" holds ten text lines, one name each, ended
// by 13 10; "topscore.top" the ten scores as 16-bit little-endian values.
// Entry 0 is the best.
#include "scores/high_scores.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "display/pictures.h"
#include "display/recolour.h"
#include "display/screens.h"
#include "display/services.h"

namespace {

constexpr int name_length = 18;

void set_name(high_score_entry& entry, const char* text, int length) {
    entry.name.fill(0);
    std::memcpy(entry.name.data(), text, length);
    entry.name[length] = '\n';
}

// One name line. A line longer than a name (never written by this game)
// keeps its first 18 characters and the rest of it is skipped, so that it
// cannot shift the entries below it. The bytes read, not the text's
// length, tell a long line: a zero byte ends the name, not the line.
bool read_name(game_file& file, high_score_entry& entry) {
    char line[20] = {};
    const int count = read_text_line(file, line, 20);
    if (count == 0) {
        return false;
    }
    const bool complete = line[count - 1] == '\n';
    if (!complete && count == 19) {
        for (int c = read_byte(file); c != end_of_file && c != '\n'; c = read_byte(file)) {
        }
    }
    const int length = static_cast<int>(strnlen(line, complete ? count - 1 : count));
    set_name(entry, line, length > name_length ? name_length : length);
    return true;
}

void report_save_failure() {
    std::fprintf(stderr, "zantik: top ten not saved: %s\n", last_file_error());
}

void show_congratulations(int place) {
    draw_border(192);
    set_text_colour(124);
    const std::string number = "number " + std::to_string(place + 1) + "!";
    const char* rows[] = {"CONGRATULATIONS!",
                          "You are one of the top ten",
                          "BLOKAR-players in this game!",
                          "To be more precise you are",
                          number.c_str(),
                          nullptr,
                          "Please enter your name:"};
    for (int i = 0; i < 7; ++i) {
        if (rows[i] != nullptr) {
            set_text_position(4 + i, 7);
            output_text(rows[i]);
        }
    }
    for (int s = 3; s <= 9; ++s) {
        recolour_rows(48, 300, 8 * s, 7, 1, 124, 110, 2);
    }
    fade_palette(palette_file, +1);
}

}  // namespace

// Entries that the files do not supply are empty names with score 0.
void load_high_scores(high_score_table& table) {
    for (auto& entry : table) {
        entry.score = 0;
        set_name(entry, "", 0);
    }
    game_file names = open_file(names_file, file_mode::read_text);
    if (names) {
        for (auto& entry : table) {
            if (!read_name(names, entry)) {
                break;
            }
        }
        close_file(names);
    }
    game_file scores = open_file(scores_file, file_mode::read_bytes);
    if (scores) {
        for (auto& entry : table) {
            uint8_t bytes[2];
            if (read_bytes(scores, bytes, 2) != 2) {
                break;
            }
            entry.score = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
        }
        close_file(scores);
    }
}

int find_place(const high_score_table& table, int score) {
    int k = 9;
    while (k >= 0 && table[k].score < score) {
        --k;
    }
    return k + 1;
}

void insert_high_score(high_score_table& table, int place, int score, const char* name) {
    for (int k = 9; k > place; --k) {
        table[k] = table[k - 1];
    }
    const int length = static_cast<int>(strnlen(name, name_length));
    table[place].score = static_cast<int16_t>(score);
    set_name(table[place], name, length);
}

// Both new files are written and on the disk before either replaces an
// old one, so a failure (a full disk, say) leaves both old files; the
// names file takes its place first.
bool save_high_scores(const high_score_table& table) {
    uint8_t bytes[20];
    for (int k = 0; k < 10; ++k) {
        bytes[2 * k] = static_cast<uint8_t>(table[k].score & 0xFF);
        bytes[2 * k + 1] = static_cast<uint8_t>((table[k].score >> 8) & 0xFF);
    }
    game_file names = open_file(names_file, file_mode::write_text);
    game_file scores = names ? open_file(scores_file, file_mode::write_bytes) : nullptr;
    bool ok = names && scores;
    for (const auto& entry : table) {
        ok = ok && write_text(names, entry.name.data());
    }
    ok = ok && write_bytes(scores, bytes, 20);
    ok = ok && make_file_durable(names) && make_file_durable(scores);
    ok = ok && close_file(names) && close_file(scores);
    if (!ok) {
        report_save_failure();
    }
    return ok;
}

void enter_high_score(high_score_table& table, int score) {
    const int place = find_place(table, score);
    if (place > 9) {
        return;
    }
    show_congratulations(place);
    discard_line_input();
    set_text_position(11, 7);
    char typed[20] = {};
    read_line(typed, 20);
    insert_high_score(table, place, score, typed);
    save_high_scores(table);
    fade_palette(palette_file, -1);
}

int show_top_ten(const high_score_table& table) {
    draw_border(150);
    draw_picture(120, 30, "ttop.pic");
    recolour_rows(120, 200, 48, 18, -1, 187, 169, 1);
    set_text_colour(61);
    for (int s = 0; s <= 9; ++s) {
        set_text_position(s + 10, s == 9 ? 7 : 8);
        const std::string place = std::to_string(s + 1) + ". " + std::to_string(table[s].score);
        output_text(place.c_str());
        set_text_position(s + 10, 18);
        output_text(table[s].name.data());
        recolour_rows(48, 300, 8 * (s + 9), 7, 1, 61, 47, 2);
    }
    set_text_position(22, 7);
    output_text("[E]nd or [R]estart ?");
    recolour_rows(42, 212, 168, 7, 1, 61, 194, 2);
    fade_palette(palette_file, +1);
    for (;;) {
        const int key = read_key();
        if (key == 'e' || key == 'r') {
            return key;
        }
    }
}
