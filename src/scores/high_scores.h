// The top-ten table and its two files (its screens: top_ten_screens.h).
#pragma once

#include <array>
#include <cstdint>

#include "display/platform/file_names.h"

// A name keeps at most 18 characters.
constexpr int name_length = 18;

struct high_score_entry {
    int16_t score = 0;
    std::array<char, name_length + 2> name{};  // the name, a newline, a zero
};
using high_score_table = std::array<high_score_entry, 10>;

// Finishes a save that a crash cut short, then reads both files; a file
// that is there but cannot be read gives one line on standard error.
void load_high_scores(high_score_table& table);
// The place 0..9 the score earns, or 10 for none; equal scores stay above.
int find_place(const high_score_table& table, int score);
// Moves the entries from place down and puts the new one in its place.
void insert_high_score(high_score_table& table, int place, int score, const char* name);
// Both files as one, under the folder's save lock: a crash leaves both old
// or both new. False (one line on standard error) when they could not be
// saved, in which case both are unchanged.
bool save_high_scores(const high_score_table& table);
// Puts a new entry into the table as the files hold it now and saves it;
// the table becomes what was saved (nothing is written when the score no
// longer places). When the files cannot be read or written, the entry goes
// into the table in memory, both files stay as they were and one line goes
// to standard error (false).
bool save_new_entry(high_score_table& table, int score, const char* name);
