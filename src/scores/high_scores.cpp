// The top ten and its files. "topnames.top" holds ten text lines, one name
// each, ended by 13 10; "topscore.top" the ten scores as 16-bit
// little-endian values. Entry 0 is the best.
#include "scores/high_scores.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/services.h"

namespace {

// A names line is read into 20 bytes: up to 19 characters (a name and its
// newline, or the start of a longer line) and a zero.
constexpr int name_line_size = 20;

void set_name(high_score_entry& entry, const char* text, int length) {
    entry.name.fill(0);
    std::memcpy(entry.name.data(), text, length);
    entry.name[length] = '\n';
}

// One name line. A line longer than a name (never written by this game)
// keeps its first 18 characters and the rest of it is skipped, so that it
// cannot shift the entries below it. Reading stops once `budget`
// characters of the file are used up. The bytes read, not the text's
// length, tell a long line: a zero byte ends the name, not the line.
bool read_name(game_file& file, high_score_entry& entry, long& budget) {
    if (budget <= 0) {
        return false;
    }
    char line[name_line_size] = {};
    const int count = read_text_line(file, line, name_line_size);
    budget -= count;
    if (count == 0) {
        return false;
    }
    const bool complete = line[count - 1] == '\n';
    if (!complete && count == name_line_size - 1) {
        for (int c = read_byte(file); c != end_of_file && c != '\n' && --budget > 0;
             c = read_byte(file)) {
        }
    }
    const int length = static_cast<int>(strnlen(line, complete ? count - 1 : count));
    set_name(entry, line, length > name_length ? name_length : length);
    return true;
}

// Ten names of at most 19 characters need a few hundred; a names file is
// read no further than this, so that a huge one cannot hold the lock for
// long.
constexpr long names_read_limit = 4096;

// How long a save or a load waits for another copy of the game to finish
// its save in the same folder.
constexpr int lock_wait_ms = 5000;

void report_save_failure(const std::string& reason) {
    report_problem(("top ten not saved: " + reason).c_str());
}

void clear_names(high_score_table& table) {
    for (auto& entry : table) {
        set_name(entry, "", 0);
    }
}

// The names the file gives; true also when there is no file. False, with
// the reason, when a file is there but cannot be read: its names are then
// empty.
bool read_names(high_score_table& table, std::string& error) {
    clear_names(table);
    game_file names = open_file(names_file, file_mode::read_text);
    if (!names) {
        error = last_file_error();
        return last_file_missing();
    }
    long budget = names_read_limit;
    for (auto& entry : table) {
        if (!read_name(names, entry, budget)) {
            break;
        }
    }
    if (!close_file(names)) {
        error = last_file_error();
        clear_names(table);
        return false;
    }
    return true;
}

bool read_scores(high_score_table& table, std::string& error) {
    for (auto& entry : table) {
        entry.score = 0;
    }
    // A save that committed and could not be finished gives its new scores.
    game_file scores = open_pending_second(names_file, scores_file, file_mode::read_bytes);
    if (!scores) {
        scores = open_file(scores_file, file_mode::read_bytes);
    }
    if (!scores) {
        error = last_file_error();
        return last_file_missing();
    }
    for (auto& entry : table) {
        uint8_t bytes[2];
        if (read_bytes(scores, bytes, 2) != 2) {
            break;
        }
        entry.score = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
    }
    if (!close_file(scores)) {
        error = last_file_error();
        for (auto& entry : table) {
            entry.score = 0;
        }
        return false;
    }
    return true;
}

// The files' bytes: each name with 13 10 for its newline, the scores as
// 16-bit little-endian words.
std::vector<uint8_t> names_bytes(const high_score_table& table) {
    std::vector<uint8_t> bytes;
    for (const auto& entry : table) {
        for (const char* p = entry.name.data(); *p != '\0'; ++p) {
            if (*p == '\n') {
                bytes.push_back(13);
                bytes.push_back(10);
            } else {
                bytes.push_back(static_cast<uint8_t>(*p));
            }
        }
    }
    return bytes;
}

std::vector<uint8_t> scores_bytes(const high_score_table& table) {
    std::vector<uint8_t> bytes;
    for (const auto& entry : table) {
        bytes.push_back(static_cast<uint8_t>(entry.score & 0xFF));
        bytes.push_back(static_cast<uint8_t>((entry.score >> 8) & 0xFF));
    }
    return bytes;
}

// For a holder of the lock.
bool write_table(const high_score_table& table) {
    if (!replace_file_pair(names_file, names_bytes(table), scores_file, scores_bytes(table))) {
        report_save_failure(last_file_error());
        return false;
    }
    return true;
}

bool same_entry(const high_score_entry& a, const high_score_entry& b) {
    return a.score == b.score && std::strcmp(a.name.data(), b.name.data()) == 0;
}

// The table on disk with the entries this run made merged in: each such
// entry that the files do not hold (as often as this run made it) goes in
// at its place, if it still places. Entries of this run are marked so in
// the result, the merged ones as `origin`.
high_score_table merged_with_run(high_score_table on_disk, const high_score_table& memory,
                                 entry_origin origin) {
    for (size_t i = 0; i < memory.size(); ++i) {
        const high_score_entry& mine = memory[i];
        if (mine.origin == entry_origin::files) {
            continue;
        }
        int made = 0;
        for (size_t j = 0; j <= i; ++j) {
            made += memory[j].origin != entry_origin::files && same_entry(memory[j], mine) ? 1 : 0;
        }
        int held = 0;
        for (auto& entry : on_disk) {
            if (same_entry(entry, mine) && ++held <= made) {
                entry.origin = entry.origin == entry_origin::files ? entry_origin::saved_this_run
                                                                   : entry.origin;
            }
        }
        if (held < made) {
            const int place = find_place(on_disk, mine.score);
            if (place <= 9) {
                for (int k = 9; k > place; --k) {
                    on_disk[k] = on_disk[k - 1];
                }
                on_disk[place] = mine;
                on_disk[place].origin = origin;
            }
        }
    }
    return on_disk;
}

void mark_run_entries(high_score_table& table, entry_origin origin) {
    for (auto& entry : table) {
        if (entry.origin != entry_origin::files) {
            entry.origin = origin;
        }
    }
}

// Under the lock: the files read again, this run's entries merged in and
// the result saved. The table becomes what was saved, or, when the files
// cannot be read or written, keeps this run's entries as unsaved.
bool save_run_entries(high_score_table& table) {
    const folder_lock lock = lock_file_pair(names_file, scores_file, lock_wait_ms);
    std::string error;
    if (!lock) {
        error = last_file_error();
    } else if (!finish_file_pair(names_file, scores_file)) {
        error = last_file_error();
    } else {
        high_score_table on_disk{};
        if (read_names(on_disk, error) && read_scores(on_disk, error)) {
            high_score_table merged = merged_with_run(on_disk, table, entry_origin::saved_this_run);
            bool changed = false;
            for (size_t k = 0; k < merged.size(); ++k) {
                changed = changed || !same_entry(merged[k], on_disk[k]);
            }
            if (!changed || write_table(merged)) {
                mark_run_entries(merged, entry_origin::saved_this_run);
                table = merged;
                return true;
            }
            mark_run_entries(merged, entry_origin::unsaved);
            table = merged;
            return false;
        }
    }
    mark_run_entries(table, entry_origin::unsaved);
    report_save_failure(error);
    return false;
}

}  // namespace

// Entries that the files do not supply are empty names with score 0. A
// file that is there but cannot be read is reported and gives nothing; the
// saves then keep it (they read the files again first).
void load_high_scores(high_score_table& table) {
    const folder_lock lock = lock_file_pair(names_file, scores_file, lock_wait_ms);
    if (!lock) {
        std::fprintf(stderr, "zantik: top ten read without the lock: %s\n", last_file_error());
    } else if (!finish_file_pair(names_file, scores_file)) {
        std::fprintf(stderr, "zantik: cannot finish an interrupted save of the top ten: %s\n",
                     last_file_error());
    }
    if (lock && *last_pair_note() != '\0') {
        std::fprintf(stderr, "zantik: top ten: %s\n", last_pair_note());
    }
    std::string error;
    if (!read_names(table, error)) {
        std::fprintf(stderr, "zantik: top ten: %s (its names start empty)\n", error.c_str());
    }
    if (!read_scores(table, error)) {
        std::fprintf(stderr, "zantik: top ten: %s (its scores start at 0)\n", error.c_str());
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

bool save_high_scores(const high_score_table& table) {
    const folder_lock lock = lock_file_pair(names_file, scores_file, lock_wait_ms);
    if (!lock) {
        report_save_failure(last_file_error());
        return false;
    }
    finish_file_pair(names_file, scores_file);
    return write_table(table);
}

bool save_new_entry(high_score_table& table, int score, const char* name) {
    const int place = find_place(table, score);
    if (place <= 9) {
        insert_high_score(table, place, score, name);
        table[place].origin = entry_origin::unsaved;
    }
    return save_run_entries(table);
}

bool has_unsaved_entries(const high_score_table& table) {
    for (const auto& entry : table) {
        if (entry.origin == entry_origin::unsaved) {
            return true;
        }
    }
    return false;
}

void save_before_end(high_score_table& table) {
    if (!has_unsaved_entries(table)) {
        return;
    }
    report_problem(("saving the top ten before the end, as an entry could not be saved: "
                    "waiting at most " +
                    std::to_string(lock_wait_ms / 1000) + " s for the folder's lock")
                       .c_str());
    if (save_run_entries(table)) {
        report_problem("top ten saved");
    }
}
