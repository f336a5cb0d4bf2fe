// The top-ten table and its two files (its screens: top_ten_screens.h).
#pragma once

#include <array>
#include <cstdint>

#include "display/files/file_names.h"

// A name keeps at most 18 characters.
constexpr int name_length = 18;

// Where an entry of the table in memory comes from: the files, or a game
// of this run whose entry was saved or could not be saved yet.
enum class entry_origin : uint8_t { files, saved_this_run, unsaved };

struct high_score_entry {
    int16_t score = 0;
    std::array<char, name_length + 2> name{};  // the name, a newline, a zero
    entry_origin origin = entry_origin::files;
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
// saved, in which case both are unchanged. The game saves through
// save_new_entry; the tests and the fuzz target write whole tables so.
bool save_high_scores(const high_score_table& table);
// Puts a new entry into the table and saves, under the lock, the table as
// the files hold it now with every entry this run made merged in (another
// copy's entries stay, and so do this run's even when the files were
// removed or edited meanwhile); the table becomes what was saved (nothing
// is written when the score no longer places). When the files cannot be
// read or written, the entry stays in the table in memory as unsaved, both
// files stay as they were and the player is told in one line (false); the
// next save, or save_before_end, tries again.
bool save_new_entry(high_score_table& table, int score, const char* name);
// True when an entry of this run could not be saved yet.
bool has_unsaved_entries(const high_score_table& table);
// When the program ends with entries not saved: one more try, the wait for
// the lock bounded and announced; the player is told how it went.
void save_before_end(high_score_table& table);
