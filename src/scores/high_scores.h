// The top-ten table, its two files and its two screens.
#pragma once

#include <array>
#include <cstdint>

struct high_score_entry {
    int16_t score = 0;
    std::array<char, 20> name{};  // the name, a newline, a zero
};
using high_score_table = std::array<high_score_entry, 10>;

constexpr const char* names_file = "topnames.top";
constexpr const char* scores_file = "topscore.top";

void load_high_scores(high_score_table& table);
// The place 0..9 the score earns, or 10 for none; equal scores stay above.
int find_place(const high_score_table& table, int score);
// Moves the entries from place down and puts the new one in its place.
void insert_high_score(high_score_table& table, int place, int score, const char* name);
// Both files, the names file first; false (one line on standard error)
// when a file could not be saved, in which case that file is unchanged.
bool save_high_scores(const high_score_table& table);
void enter_high_score(high_score_table& table, int score);
// Returns the key that answered the prompt: 'e' or 'r'.
int show_top_ten(const high_score_table& table);
