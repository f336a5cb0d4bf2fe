// Bad files in the game's folder: missing, empty, short, too long, a
// folder in a file's place, a folder that cannot be written, names with
// control bytes, byte 26, zero bytes or a 300-character line, a picture that announces
// more than it holds, a palette with intensities above 63.
//
// One table of cases, each run through zantik-headless with the same short
// game: the intro, one stone dropped, "t", the name "ZED" typed if the
// score places, End on the top-ten screen. Every case must end by itself
// (status 0) within the time limit, show the table the files give with the
// new entry on the top-ten screen, and leave the files the case says: a
// save that succeeds writes ten names and 20 bytes, a save that fails says
// so in one line on standard error and leaves the old files.
//
// Then two copies of the game in one folder, saving at the same moment.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/formats/argb_pixels.h"
#include "display/platform/standard_palette.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

// One row of the top ten. The name is held as raw bytes, so control bytes and bytes above 127 pass
// through comparisons unchanged.
struct entry {
    int score;
    std::string name;
};
using table = std::vector<entry>;

// Builds the names file a save must leave. An empty name still gives its 13 10, so a table of ten
// entries makes ten lines even when nobody has a name.
bytes names_bytes(const table& t) {
    std::string text;
    for (const auto& e : t) {
        text += e.name + "\r\n";
    }
    return bytes_of(text);
}

// Builds the scores file that belongs to names_bytes of the same table, in the same order. Ten
// entries give the 20 bytes a save must write.
bytes scores_of(const table& t) {
    std::vector<int> scores;
    for (const auto& e : t) {
        scores.push_back(e.score);
    }
    return word_bytes(scores);
}

// Ten entries: the given ones, then empty names with score 0.
table table_of(std::vector<entry> given) {
    // Also cuts a longer list to ten. mismatch_of_table and after_game index up to entry 9, so
    // tables must pass through here or be built with ten entries.
    given.resize(10, entry{0, ""});
    return given;
}

// The table after a game of `score` with the name typed: equal scores stay
// above the new one, the tenth entry drops off.
table after_game(table t, int score, const std::string& name) {
    // Walks up from the tenth place past lower scores, so the table must hold ten entries in
    // falling order. With scores 50, 45, 40, 35, 30, 25, 20, 15, 10, 5 and a score of 22, the walk
    // stops at index 5 (25) and the new entry goes to index 6. A score above all others ends the
    // walk at -1 and lands at index 0.
    int place = 9;
    while (place >= 0 && t[place].score < score) {
        --place;
    }
    ++place;
    // A score that does not beat the tenth leaves the loop at 9, so place becomes 10 and the table
    // stays as it was. Otherwise the insertion makes eleven entries for a moment and the resize
    // drops the last.
    if (place < 10) {
        t.insert(t.begin() + place, entry{score, name});
        t.resize(10);
    }
    return t;
}

// A picture file: the skipped block, the size words, the given pixel words.
bytes picture_bytes(int width, int height, const std::vector<int>& words) {
    // The size words and the pixel words are not checked against each other here. The cases rely
    // on that to make pictures that announce more or fewer pixels than they hold.
    bytes out(1536, 0);
    const bytes size = word_bytes({width, height});
    out.insert(out.end(), size.begin(), size.end());
    const bytes pixels = word_bytes(words);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// ---- running a case ------------------------------------------------------------

const std::string game_keys = "<space><space><shot play>2t<shot over><space>ZED<enter><shot top>e";

// What one run left. The pictures stay on disk in the shots folder and are read at each call of
// shot, so a result is of use until the made folders are removed.
struct run_result {
    // Starts at a value other than 0, so a result whose run never took place cannot pass for a
    // good ending.
    int status = -1;
    std::string errors;  // standard error
    // The run's own output folder, which also holds its keys and error files.
    std::string shots;
    bytes shot(const std::string& name) const {
        return read_shot_pixels(shots + "/" + name + ".png");
    }
};

// Every folder a case made, removed when the test ends.
std::vector<std::string>& made_folders() {
    // A static inside the function exists from the first call on, and the table of cases and the
    // two-copies test both add to it.
    static std::vector<std::string> folders;
    return folders;
}

// Registers the folder at once, so that it is removed even if the case fails later. It returns a
// copy of the path, because a reference into the vector would dangle when the vector grows.
std::string new_folder() {
    made_folders().push_back(make_scratch_folder());
    return made_folders().back();
}

// Runs zantik-headless on a folder, as the user nobody when `as_nobody`.
run_result run_on(const std::string& folder, bool as_nobody = false) {
    run_result result;
    // Keys, errors and shots go to a folder apart from the game's, so that comparing the game's
    // folder before and after a run shows the game's own changes alone.
    result.shots = new_folder();
    // When the game runs as nobody, it has to write its shots into a folder that root made.
    chmod(result.shots.c_str(), 0777);
    const std::string keys = result.shots + "/keys.txt";
    const std::string errors = result.shots + "/errors.txt";
    write_file(keys, bytes_of(game_keys));
    // The script must be readable for nobody too, whatever mode the file was created with.
    chmod(keys.c_str(), 0644);
    std::vector<std::string> command;
    if (as_nobody) {
        // Changing the user and group ids takes root, so callers pass as_nobody only when the test
        // runs as root. Clearing the supplementary groups keeps root's group memberships from
        // granting access that the case means to deny.
        command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const std::vector<std::string> run = {ZANTIK_BINARY_DIR "/zantik-headless" ZANTIK_EXE,
                                          "--dir",
                                          folder,
                                          "--keys",
                                          keys,
                                          "--ticks",
                                          "20",
                                          "--shots",
                                          result.shots};
    // The game's command follows setpriv's options as the program for it to start; without
    // as_nobody it stands alone.
    command.insert(command.end(), run.begin(), run.end());
    process_options options;
    options.error_file = errors;
    // The limit matters for cases such as a named pipe without a writer, where a plain open would
    // wait for ever.
    result.status = run_process(command, options, std::chrono::seconds(60));
    const bytes text = read_file(errors);
    result.errors.assign(text.begin(), text.end());
    return result;
}

// A folder with the game's art.
std::string art_folder() {
    // A fresh copy for each call, so a case can remove or replace art files without touching
    // another case's art.
    const std::string folder = new_folder();
    copy_game_art(folder);
    return folder;
}

// Compares the ten rows of a top-ten screen with a table and returns the first fault, or an empty
// string when they agree. The table must have ten entries.
std::string mismatch_of_table(const bytes& screen, const table& t) {
    // One byte a pixel, 64000 in all. This also catches a shot that could not be read, before the
    // text comparison indexes into it.
    if (screen.size() != 320u * 200u) {
        return "no top-ten shot";
    }
    // Eight colours, one for each value of l, rising by two: 47, 49, 51 and so on up to 61.
    int shading[8];
    for (int l = 0; l < 8; ++l) {
        shading[l] = 47 + 2 * l;
    }
    for (int s = 0; s < 10; ++s) {
        const std::string place = std::to_string(s + 1) + ". " + std::to_string(t[s].score);
        // Entry s stands on row s + 10. The tenth starts one column further left because "10." is
        // one character longer than "9.", which keeps the dots in one column.
        std::string fault = shaded_text_mismatch(screen, s + 10, s == 9 ? 7 : 8, place, shading);
        // A lone 13 sends the rest of a name to column 1: not compared.
        if (fault.empty() && t[s].name.find('\r') == std::string::npos) {
            // Names are compared from their own column, apart from place and score, so the length
            // of the score does not shift them.
            fault = shaded_text_mismatch(screen, s + 10, 18, t[s].name, shading);
        }
        if (!fault.empty()) {
            return fault;
        }
    }
    return "";
}

// What a case leaves in the top-ten files.
enum class files_after {
    saved,  // both files hold the table after the game
    kept,   // the save failed: both files (or folders) as they were
};

// One row of the table. The functions are plain pointers, so the lambdas in the rows cannot
// capture anything: what they need comes through the folder, the run or reference(). The later
// fields have defaults, which lets a row stop early.
struct bad_file_case {
    // Shown in failure messages and also turned into the test's name by row_name, so two rows must
    // not come out the same once punctuation is replaced.
    const char* what;
    // Called on a folder that already holds the art and before the snapshot, so what it puts there
    // counts as the state before the game.
    void (*make)(const std::string& folder);
    table loaded;  // what the top-ten files give
    files_after after;
    const char* error_word;  // in the one line on standard error; nullptr: none
    // Takes effect when the test itself runs as root, since root is not held back by permission
    // bits. Otherwise the game runs as the current user.
    bool as_nobody = false;
    // An extra check that returns an empty string for success. It is called last, after the
    // folder's own mode has been set back to 0755.
    std::string (*check)(const run_result& run, const std::string& folder) = nullptr;
    // Lines on standard error, each naming error_word: one, or one when the
    // file is read and one when the save keeps it.
    int error_lines = 1;
    // What only a POSIX system has (named pipes, /proc, symbolic links a
    // user makes, permission bits), for a case skipped on Windows.
    const char* posix_only = nullptr;
};

// The runs that the picture and palette cases are compared with.
struct references {
    // Set before the runs start, so a failed reference run is reported by each test through
    // problem and not tried again for each.
    bool made = false;
    std::string problem;  // empty when the runs went as they should
    // The points of the scripted game, read from the scores file it saved. The expected tables are
    // worked out with it, so the rows need no fixed score for the new entry.
    int score = 0;
    run_result full_art;
    run_result without_tover;
};

references& reference() {
    static references r;
    return r;
}

// The bytes are apart from the file writing because the cases of interrupted saves need their
// hash: tie_of must see exactly what ten_lines writes.
bytes ten_lines_bytes() {
    std::string names;
    for (int k = 0; k < 10; ++k) {
        names += "P" + std::to_string(k) + "\r\n";
    }
    return bytes_of(names);
}

void ten_lines(const std::string& folder) {
    write_file(folder + "/topnames.top", ten_lines_bytes());
}

// What ties a save's new scores to its new names: 64-bit FNV-1a of the
// names file's bytes, in 16 hexadecimal digits.
std::string tie_of(const bytes& names) {
    // The multiplication is meant to wrap at 64 bits. An unsigned type makes that well defined,
    // and a wider or signed type would break the hash.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const uint8_t b : names) {
        hash = (hash ^ b) * 0x100000001b3ULL;
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Takes four bits at a time from the top, so leading zeros are kept and the text has 16 digits
    // for each hash. A shorter text would not match the file names the cases build with it.
    for (int shift = 60; shift >= 0; shift -= 4) {
        text += digits[(hash >> shift) & 15];
    }
    return text;
}

// The table expected when the names of ten_lines are read and the scores are all equal. A score of
// 0 stands for a scores file that could not be read.
table ten_players(int score) {
    table t;
    for (int k = 0; k < 10; ++k) {
        t.push_back({score, "P" + std::to_string(k)});
    }
    return t;
}

// Takes the game-over screen drawn without tover.pic as the base and changes just the pixels that
// a damaged picture should still draw. An empty column means that the picture must draw nothing at
// all.
std::string same_game_over_but(const run_result& run, const std::vector<int>& column) {
    bytes expected = reference().without_tover.shot("over");
    const bytes found = run.shot("over");
    // Guards the pixel writes below and keeps two missing shots from counting as equal.
    if (expected.size() != 320u * 200u || found.size() != expected.size()) {
        return "no game-over shot";
    }
    for (size_t j = 0; j < column.size(); ++j) {
        // The pixels run down one column from x 23, y 87. The first is at 87 * 320 + 23 = 27863
        // and the second one row lower at 28183.
        expected[(87 + j) * 320 + 23] = static_cast<uint8_t>(column[j]);
    }
    const std::string difference = first_difference(found, expected);
    return difference.empty() ? "" : "game-over " + difference;
}

// The colours of the game screen once faded in, 6-bit intensities given.
std::string palette_is(const run_result& run, const bytes& intensities) {
    const bytes found = read_shot_palette(run.shots + "/play.png");
    // 256 registers with three intensities each. The caller's list must be as long, since it is
    // indexed to 767 without a check of its own.
    if (found.size() != 768) {
        return "no palette in the play shot";
    }
    for (int i = 0; i < 768; ++i) {
        // The picture file holds 8-bit colours, so the 6-bit value is widened first. Index 50
        // belongs to register 50 / 3 = 16.
        if (found[i] != intensity_to_8bit(intensities[i])) {
            return "colour register " + std::to_string(i / 3) + " shows " +
                   std::to_string(found[i]) + ", not " +
                   std::to_string(intensity_to_8bit(intensities[i]));
        }
    }
    return "";
}

// The colours expected when the palette file is missing or cannot be read, in which case the game
// falls back on its built-in palette.
bytes standard_colours() {
    // Sized beforehand, because standard_palette gets a bare pointer and writes through it.
    bytes block(768);
    standard_palette(block.data());
    return block;
}

// A file only root may read, in a folder everyone may write: the game runs
// as nobody, who could replace the file but not read it.
void unreadable(const std::string& folder, const char* name) {
    chmod((folder + "/" + name).c_str(), 0);
    // With the folder open to everyone, a failed save can be put down to the unreadable file and
    // not to a folder that refuses new files.
    chmod(folder.c_str(), 0777);
}

// Puts a pipe with no writer where the game expects a file.
void make_pipe(const std::string& path) {
    // mkfifo fails on a name that exists, and a picture's or the palette's place is already taken
    // by the art. Removing a name that is not there is no error, so the top-ten files need no case
    // of their own.
    fs::remove(path);
#ifdef _WIN32
    // Rows with pipes carry posix_only and are skipped on Windows before make is called, so
    // arriving here means a row lacks that mark.
    ADD_FAILURE() << "no named pipes in a folder on Windows: " << path;
#else
    EXPECT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
#endif
}

void ten_scores(const std::string& folder, int score) {
    write_file(folder + "/topscore.top", word_bytes(std::vector<int>(10, score)));
}

// Pairs the names of ten_lines with unequal scores. It makes one entry for each score given, so
// callers pass ten.
table ten_players_scoring(const std::vector<int>& scores) {
    table t;
    for (size_t k = 0; k < scores.size(); ++k) {
        t.push_back({scores[k], "P" + std::to_string(k)});
    }
    return t;
}

// Tells whether a save wrote through a link or replaced it with a plain file. The result is the
// text stored in the link, such as "keep/names", and not a resolved path.
std::string link_of(const std::string& path) {
    std::error_code error;
    return fs::is_symlink(path) ? fs::read_symlink(path, error).string() : "not a link";
}

std::string same_as_full_art(const run_result& run) {
    // The play and game-over screens must match the run with plain files pixel for pixel, which
    // shows that the linked pictures were read.
    for (const char* shot : {"play", "over"}) {
        const std::string difference =
            first_difference(run.shot(shot), reference().full_art.shot(shot));
        if (!difference.empty()) {
            return std::string(shot) + " " + difference;
        }
    }
    // The palette alone cannot prove that the link was followed, as the same colours appear when
    // the file is missing. The row's error word of nullptr covers that: a palette that cannot be
    // read brings a line on standard error, and the row allows none.
    return palette_is(run, standard_colours()).empty() ? "" : "not the art's palette";
}

// The order of fields in a row is: words, make, table loaded, state of the files afterwards, error
// word, as_nobody, check, number of error lines, and the reason to skip on Windows. The table
// loaded is the one before the game; the test adds the new entry itself.
const bad_file_case cases[] = {
    {"names and scores files missing", [](const std::string&) {}, table_of({}), files_after::saved,
     nullptr},
    {"names and scores files empty",
     [](const std::string& f) {
         // Files of no bytes must give the same table as missing files: ten empty names with score
         // 0, and no complaint.
         write_file(f + "/topnames.top", {});
         write_file(f + "/topscore.top", {});
     },
     table_of({}), files_after::saved, nullptr},
    {"three names and three scores",
     [](const std::string& f) {
         // The seven places without a line or a word are filled with empty names and score 0, and
         // the save then writes all ten.
         write_file(f + "/topnames.top", bytes_of("AL\r\nBO\r\nCY\r\n"));
         write_file(f + "/topscore.top", word_bytes({900, 800, 700}));
     },
     table_of({{900, "AL"}, {800, "BO"}, {700, "CY"}}), files_after::saved, nullptr},
    {"a last name without 13 10 and a scores file of 7 bytes",
     [](const std::string& f) {
         // The end of the file closes the last name as 13 10 would, so "BO" still counts.
         write_file(f + "/topnames.top", bytes_of("AL\r\nBO"));
         bytes scores = word_bytes({900, 800, 700});
         // Half a word after three whole ones. It must be dropped: taken as a score it would give
         // the fourth place 99 points.
         scores.push_back(99);
         write_file(f + "/topscore.top", scores);
     },
     table_of({{900, "AL"}, {800, "BO"}, {700, ""}}), files_after::saved, nullptr},
    {"twelve names and twelve scores",
     [](const std::string& f) {
         std::string names;
         // The lines N10 and N11 and their scores of 99 lie beyond the tenth place. If they were
         // read, 99 would appear in the table above the 50 of N0.
         for (int k = 0; k < 12; ++k) {
             names += "N" + std::to_string(k) + "\r\n";
         }
         write_file(f + "/topnames.top", bytes_of(names));
         write_file(f + "/topscore.top",
                    word_bytes({50, 45, 40, 35, 30, 25, 20, 15, 10, 5, 99, 99}));
     },
     table_of({{50, "N0"},
               {45, "N1"},
               {40, "N2"},
               {35, "N3"},
               {30, "N4"},
               {25, "N5"},
               {20, "N6"},
               {15, "N7"},
               {10, "N8"},
               {5, "N9"}}),
     files_after::saved, nullptr},
    {"a folder in the names file's place",
     [](const std::string& f) {
         // The names cannot be read, but the scores of 5 still count. The error is reported once
         // at reading and once at the save, hence two error lines; the last try before the end
         // adds its own.
         fs::create_directory(f + "/topnames.top");
         write_file(f + "/topscore.top", word_bytes(std::vector<int>(10, 5)));
     },
     table_of({{5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""}}),
     files_after::kept, "topnames.top", false, nullptr, 2},
    {"a folder in the scores file's place",
     [](const std::string& f) {
         // The reverse of the case before: the names are read and the scores fall to 0.
         ten_lines(f);
         fs::create_directory(f + "/topscore.top");
     },
     ten_players(0), files_after::kept, "topscore.top", false, nullptr, 2},
    {"a folder that cannot be written",
     [](const std::string& f) {
         ten_lines(f);
         write_file(f + "/topscore.top", word_bytes(std::vector<int>(10, 5)));
         // Both files are made readable for everyone, so reading succeeds and the save is the
         // first thing to fail. That is why this row keeps the default of one error line.
         chmod((f + "/topnames.top").c_str(), 0644);
         chmod((f + "/topscore.top").c_str(), 0644);
         // No write permission for anyone, so no new file can be made beside the old ones. Root
         // would get past this, which is why the game runs as nobody.
         chmod(f.c_str(), 0555);
     },
     ten_players(5), files_after::kept, "topnames.top", true},
    {"names with control bytes",
     [](const std::string& f) {
         // A 13 without a 10 after it, as in "CR\rIN", does not end a line. All these bytes must
         // come back unchanged in the saved file, even where the screen comparison skips the name.
         write_file(f + "/topnames.top",
                    bytes_of(std::string("\x01\x07\x1b[2J\r\nA\x7f\xff\x80\r\nTAB\tX\r\nCR\rIN\r\n"
                                         "\x08\x0b\x0c\r\n")));
         // Five words for five names; the remaining places get 0.
         write_file(f + "/topscore.top", word_bytes({9, 9, 9, 9, 9}));
     },
     table_of({{9, "\x01\x07\x1b[2J"},
               {9, "A\x7f\xff\x80"},
               {9, "TAB\tX"},
               {9, "CR\rIN"},
               {9, "\x08\x0b\x0c"}}),
     files_after::saved, nullptr},
    {"byte 26 in the names file",
     [](const std::string& f) {
         // Byte 26 ends the text, so "CY" and "DE" are not read although their scores are. The
         // literal is split because the C after \x1a would otherwise be taken as another
         // hexadecimal digit.
         write_file(f + "/topnames.top", bytes_of("AL\r\nBO\x1a"
                                                  "CY\r\nDE\r\n"));
         write_file(f + "/topscore.top", word_bytes(std::vector<int>(10, 5)));
     },
     table_of({{5, "AL"},
               {5, "BO"},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""},
               {5, ""}}),
     files_after::saved, nullptr},
    {"a names line of 300 characters",
     [](const std::string& f) {
         // The name is cut to 18 characters and the other 282 are passed over. They must not spill
         // into the next entry: "L1" still has to be second.
         std::string names = std::string(300, 'W') + "\r\n";
         for (int k = 1; k < 10; ++k) {
             names += "L" + std::to_string(k) + "\r\n";
         }
         write_file(f + "/topnames.top", bytes_of(names));
         write_file(f + "/topscore.top", word_bytes(std::vector<int>(10, 5)));
     },
     table_of({{5, std::string(18, 'W')},
               {5, "L1"},
               {5, "L2"},
               {5, "L3"},
               {5, "L4"},
               {5, "L5"},
               {5, "L6"},
               {5, "L7"},
               {5, "L8"},
               {5, "L9"}}),
     files_after::saved, nullptr},
    {"a zero byte and 30 more characters in a names line",
     [](const std::string& f) {
         // The zero byte is made by a constructor, as a plain literal would end there. The name
         // ends at the zero and is empty, while the reader still goes on to the end of the line,
         // so "L1" stays second.
         std::string names = std::string(1, '\0') + std::string(30, 'Z') + "\r\n";
         for (int k = 1; k < 10; ++k) {
             names += "L" + std::to_string(k) + "\r\n";
         }
         write_file(f + "/topnames.top", bytes_of(names));
         write_file(f + "/topscore.top", word_bytes(std::vector<int>(10, 5)));
     },
     table_of({{5, ""},
               {5, "L1"},
               {5, "L2"},
               {5, "L3"},
               {5, "L4"},
               {5, "L5"},
               {5, "L6"},
               {5, "L7"},
               {5, "L8"},
               {5, "L9"}}),
     files_after::saved, nullptr},
    {"a names line of 200 zero bytes, and a name cut by a zero byte",
     [](const std::string& f) {
         // A line of nothing but zero bytes, much longer than a name, gives an empty name and uses
         // up one line.
         std::string names = std::string(200, '\0') + "\r\n";
         // Adding the zero as a single character keeps it in the string. The name read must be
         // "AB", with "CD" dropped.
         names += std::string("AB") + '\0' + "CD\r\n";
         for (int k = 2; k < 10; ++k) {
             names += "L" + std::to_string(k) + "\r\n";
         }
         write_file(f + "/topnames.top", bytes_of(names));
         write_file(f + "/topscore.top", word_bytes(std::vector<int>(10, 5)));
     },
     table_of({{5, ""},
               {5, "AB"},
               {5, "L2"},
               {5, "L3"},
               {5, "L4"},
               {5, "L5"},
               {5, "L6"},
               {5, "L7"},
               {5, "L8"},
               {5, "L9"}}),
     files_after::saved, nullptr},
    {"a names file nobody may read",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 5);
         // Comes last, because a user other than root could no longer write the file once its mode
         // is 0.
         unreadable(f, "topnames.top");
     },
     table_of(std::vector<entry>(10, entry{5, ""})), files_after::kept, "topnames.top", true,
     nullptr, 2},
    {"a scores file nobody may read",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 5);
         // The names stay readable, so they appear with scores of 0. Saving such a table would
         // wipe the real scores, so the save has to fail and keep both files.
         unreadable(f, "topscore.top");
     },
     ten_players(0), files_after::kept, "topscore.top", true, nullptr, 2},
    {"a names file that gives an I/O error",
     [](const std::string& f) {
         // Reading a process's memory at address 0 fails with EIO.
         fs::create_symlink("/proc/self/mem", f + "/topnames.top");
         // The scores are good, so the table shows ten fives with empty names while the names file
         // fails.
         ten_scores(f, 5);
     },
     table_of(std::vector<entry>(10, entry{5, ""})), files_after::kept, "topnames.top", false,
     [](const run_result& run, const std::string&) -> std::string {
         // Beyond the file's name, the message has to give the system's reason, here the text for
         // EIO.
         return run.errors.find(std::strerror(EIO)) == std::string::npos ? "no I/O error named"
                                                                          : "";
     },
     2, "/proc"},
    {"a names file that is a link to itself",
     [](const std::string& f) {
         // A relative target is looked up in the link's own folder, so this name leads back to
         // itself and opening it fails with ELOOP.
         fs::create_symlink("topnames.top", f + "/topnames.top");
         ten_scores(f, 5);
     },
     table_of(std::vector<entry>(10, entry{5, ""})), files_after::kept, "topnames.top", false,
     [](const run_result& run, const std::string&) -> std::string {
         return run.errors.find(std::strerror(ELOOP)) == std::string::npos ? "no link loop named"
                                                                           : "";
     },
     3, "symbolic links"},
    {"a names file behind a folder nobody may search",
     [](const std::string& f) {
         // The names file itself is in order. What stops the game is the folder on the way to it,
         // which nobody may not search.
         fs::create_directory(f + "/closed");
         write_file(f + "/closed/names", bytes_of("P0\r\n"));
         fs::create_symlink("closed/names", f + "/topnames.top");
         ten_scores(f, 5);
         // Done after the file and the link are in place, since a user other than root could not
         // create anything inside afterwards.
         chmod((f + "/closed").c_str(), 0);
         // The game's own folder is opened for writing, so the refusal comes from the closed
         // folder alone.
         chmod(f.c_str(), 0777);
     },
     table_of(std::vector<entry>(10, entry{5, ""})), files_after::kept, "topnames.top", true,
     [](const run_result& run, const std::string& f) -> std::string {
         // The folder is opened again so that its contents can be removed at the end of the suite,
         // also when the test does not run as root.
         chmod((f + "/closed").c_str(), 0755);
         return run.errors.find(std::strerror(EACCES)) == std::string::npos
                    ? "no missing search permission named"
                    : "";
     },
     3},
    {"a names link another user planted in a sticky folder everyone may write",
     [](const std::string& f) {
         // The target lies in a different folder, so the comparison of the game's folder does not
         // cover it; the check below reads it for itself.
         const std::string secret = new_folder() + "/secret";
         write_file(secret, bytes_of("root's own\r\n"));
         chmod(secret.c_str(), 0600);
         fs::create_symlink(secret, f + "/topnames.top");
#ifndef _WIN32
         // lchown changes the owner of the link and not of the file it leads to. Giving a link to
         // another user takes root.
         EXPECT_EQ(lchown((f + "/topnames.top").c_str(), 65534, 65534), 0) << "needs root";
#endif
         ten_scores(f, 5);
         // The sticky bit with write permission for everyone is the state of a shared temporary
         // folder, in which Linux may refuse to follow a link that belongs to someone else.
         chmod(f.c_str(), 01777);
     },
     table_of(std::vector<entry>(10, entry{5, ""})), files_after::kept, "topnames.top", false,
     [](const run_result& run, const std::string& f) -> std::string {
         // The path is taken back from the link, because this lambda cannot capture the one that
         // make chose.
         const std::string secret = fs::read_symlink(f + "/topnames.top").string();
         if (read_file(secret) != bytes_of("root's own\r\n")) {
             return "the file the link leads to was written";
         }
         return run.errors.find(std::strerror(EACCES)) == std::string::npos ? "no refusal named"
                                                                            : "";
     },
     3, "another user"},
    {"a named pipe in the names file's place",
     [](const std::string& f) {
         // The game must report the pipe and go on. If it waited for a writer, the run would reach
         // its time limit and fail on the status.
         make_pipe(f + "/topnames.top");
         ten_scores(f, 5);
     },
     table_of(std::vector<entry>(10, entry{5, ""})), files_after::kept, "topnames.top", false,
     nullptr, 2, "a named pipe"},
    {"a named pipe in the scores file's place",
     [](const std::string& f) {
         ten_lines(f);
         make_pipe(f + "/topscore.top");
     },
     ten_players(0), files_after::kept, "topscore.top", false, nullptr, 2, "a named pipe"},
    {"a named pipe in a picture's place", [](const std::string& f) { make_pipe(f + "/tover.pic"); },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result& run, const std::string&) { return same_game_over_but(run, {}); }, 1,
     "a named pipe"},
    {"a named pipe in the palette file's place",
     [](const std::string& f) { make_pipe(f + "/pxqstnd.pal"); }, table_of({}), files_after::saved,
     "pxqstnd.pal", false,
     [](const run_result& run, const std::string&) {
         // An unusable palette brings one line that names the file, and the game goes on with the
         // standard colours.
         return palette_is(run, standard_colours());
     },
     1, "a named pipe"},
    {"the pictures and the palette behind symbolic links",
     [](const std::string& f) {
         fs::create_directory(f + "/art");
         for (const char* name : {"pxqstnd.pal", "tover.pic", "ttop.pic"}) {
             // The art moves into a subfolder, and each link's relative target is read from the
             // game's folder, where the link stands.
             fs::rename(f + "/" + name, f + "/art/" + name);
             fs::create_symlink(std::string("art/") + name, f + "/" + name);
         }
     },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result& run, const std::string&) { return same_as_full_art(run); }, 1,
     "symbolic links"},
    {"a names file behind a symbolic link and a scores file of mode 600",
     [](const std::string& f) {
         fs::create_directory(f + "/keep");
         ten_lines(f);
         fs::rename(f + "/topnames.top", f + "/keep/names");
         // A mode that a newly created file is unlikely to have by default, so a save that makes a
         // new file without taking over the old mode shows up in the check.
         chmod((f + "/keep/names").c_str(), 0640);
         fs::create_symlink("keep/names", f + "/topnames.top");
         write_file(f + "/topscore.top", word_bytes({90, 80, 70, 60, 50, 40, 30, 20, 10, 1}));
         chmod((f + "/topscore.top").c_str(), 0600);
     },
     ten_players_scoring({90, 80, 70, 60, 50, 40, 30, 20, 10, 1}), files_after::saved, nullptr,
     false,
     [](const run_result&, const std::string& f) -> std::string {
         // The save has to go to the file behind the link. Renaming a new file over the link
         // itself would leave keep/names with the old table.
         if (link_of(f + "/topnames.top") != "keep/names") {
             return "the names link was replaced";
         }
         struct stat info {};
         // The mask keeps the permission bits together with the set-id and sticky bits, and takes
         // away the file type, which st_mode holds too.
         if (stat((f + "/keep/names").c_str(), &info) != 0 || (info.st_mode & 07777) != 0640) {
             return "the linked names file lost its mode 640";
         }
         if (stat((f + "/topscore.top").c_str(), &info) != 0 || (info.st_mode & 07777) != 0600) {
             return "the scores file lost its mode 600";
         }
         // The test's own search for leftovers looks at the game's folder and not inside keep, so
         // temporary files beside the real names file must be looked for here.
         if (folder_listing(f + "/keep") != std::vector<std::string>{"names"}) {
             return "a new file was left beside the linked names file";
         }
         return "";
     },
     1, "symbolic links and permission bits"},
    {"a names link to a file not made yet",
     [](const std::string& f) {
         fs::create_directory(f + "/keep");
         // The link leads nowhere yet. Reading must treat that as a missing file, without a
         // message, and the save must create the file at the far end.
         fs::create_symlink("keep/names", f + "/topnames.top");
     },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result&, const std::string& f) -> std::string {
         if (link_of(f + "/topnames.top") != "keep/names") {
             return "the names link was replaced";
         }
         return folder_listing(f + "/keep") == std::vector<std::string>{"names"}
                    ? ""
                    : "the linked file was not made, or a new file was left beside it";
     },
     1, "symbolic links"},
    {"a save cut short after the names were in place",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         // The tie in the file name matches the names now in place, so these scores belong to
         // them: the next start must finish the save and load 9, 8, 7 and so on instead of the
         // threes.
         write_file(f + "/.topscore.top.new-" + tie_of(ten_lines_bytes()) + "-Ab3xYz",
                    word_bytes({9, 8, 7, 6, 5, 4, 3, 2, 1, 1}));
         // The kept copy of the earlier names has no further use once the save is finished. The
         // test fails if a file with ".old-" that the player owns remains.
         write_file(f + "/.topnames.top.old-Qw3rTy", bytes_of("OLD\r\n"));
     },
     ten_players_scoring({9, 8, 7, 6, 5, 4, 3, 2, 1, 1}), files_after::saved, nullptr},
    {"a save cut short before the names were in place",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         // Both new files are complete, but topnames.top still holds the old names. The scores are
         // tied to names that never got into place, so the old pair counts and the new files have
         // to go.
         write_file(f + "/.topnames.top.new-Qw3rTy", bytes_of("NEW\r\nNAMES\r\n"));
         write_file(f + "/.topscore.top.new-" + tie_of(bytes_of("NEW\r\nNAMES\r\n")) + "-Zx9Vb8",
                    word_bytes({9, 8, 7, 6, 5, 4, 3, 2, 1, 1}));
         fs::copy_file(f + "/topnames.top", f + "/.topnames.top.old-Mn0Pq1");
     },
     ten_players(3), files_after::saved, nullptr},
    {"a save cut short while the names were written",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         // The new names break off in the middle and no new scores exist. The half-written file
         // must be removed and not loaded.
         write_file(f + "/.topnames.top.new-AbCdEf", bytes_of("NEW\r\nNA"));
     },
     ten_players(3), files_after::saved, nullptr},
    {"a save undone after the names were put back",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         // The tie is that of other names than the ones in place, so these scores must be dropped
         // although they are 20 bytes long.
         write_file(f + "/.topscore.top.new-" + tie_of(bytes_of("NEW\r\n")) + "-Zx9Vb8",
                    word_bytes({9, 8, 7, 6, 5, 4, 3, 2, 1, 1}));
     },
     ten_players(3), files_after::saved, nullptr},
    {"new scores tied to the names but not 20 bytes long",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         // A matching tie is not enough: three bytes cannot be ten scores, so the file is removed
         // and the threes stay.
         write_file(f + "/.topscore.top.new-" + tie_of(ten_lines_bytes()) + "-Zx9Vb8",
                    bytes_of("abc"));
     },
     ten_players(3), files_after::saved, nullptr},
    {"new scores tied to the names, another user's",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         const std::string planted = f + "/.topscore.top.new-" + tie_of(ten_lines_bytes()) + "-Zx9Vb8";
         // Scores of 0 would show at once on the screen if the game took them over the threes.
         write_file(planted, word_bytes(std::vector<int>(10, 0)));
         // The file is unreadable and then belongs to another user, so the game must neither use
         // it nor remove it, and says so in one line.
         chmod(planted.c_str(), 0);
#ifndef _WIN32  // a POSIX system's case (posix_only): Windows has no chown
         EXPECT_EQ(chown(planted.c_str(), 65534, 65534), 0) << "needs root";
#endif
     },
     ten_players(3), files_after::saved, ".topscore.top.new-", false,
     [](const run_result&, const std::string& f) -> std::string {
         // The name is built again from the same bytes, as the lambda cannot capture it. The
         // general search for leftovers passes over this file because of its owner, so its
         // presence is checked here.
         const std::string planted = f + "/.topscore.top.new-" + tie_of(ten_lines_bytes()) + "-Zx9Vb8";
         return fs::exists(planted) ? "" : "the other user's file was not left alone";
     },
     1, "another user"},
    {"scores written under the fixed name of earlier versions",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         // Without a tie nothing tells which names these scores belong to. The game mentions the
         // file in one line, leaves it alone and loads the regular files.
         write_file(f + "/.topscore.top.new", bytes_of("abc"));
     },
     ten_players(3), files_after::saved, ".topscore.top.new", false,
     [](const run_result&, const std::string& f) -> std::string {
         return read_file(f + "/.topscore.top.new") == bytes_of("abc") ? ""
                                                                       : "the file was touched";
     }},
    {"a folder, a pipe and a link under the fixed names of earlier versions",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         // Neither of these can be treated as a file to read or replace. The error word ".top" is
         // part of both names, so the one line allowed may name either.
         fs::create_directory(f + "/.topnames.top.new");
         make_pipe(f + "/.topscore.top.new");
     },
     ten_players(3), files_after::saved, ".top", false, nullptr, 1, "a named pipe"},
    {"a link to the names file under the fixed name of earlier versions",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         // A hard link is a second name for the same data, so writing into the leftover would
         // change the real names file as well.
         fs::create_hard_link(f + "/topnames.top", f + "/.topnames.top.new");
     },
     ten_players(3), files_after::saved, ".topnames.top.new", false, nullptr, 1, "hard links"},
    {"temporary files that older versions left, and the player's own",
     [](const std::string& f) {
         ten_lines(f);
         ten_scores(f, 3);
         // These names resemble the game's temporary files but lack the ".new-" and ".old-"
         // endings that it uses. They must stay as they are and bring no message.
         for (const char* name : {".topnames.top.Ab3xYz", ".topnames.top.backup",
                                  ".topscore.top.old123"}) {
             write_file(f + "/" + name, bytes_of("the player's own"));
         }
     },
     ten_players(3), files_after::saved, nullptr, false,
     [](const run_result&, const std::string& f) -> std::string {
         for (const char* name : {".topnames.top.Ab3xYz", ".topnames.top.backup",
                                  ".topscore.top.old123"}) {
             if (read_file(f + "/" + name) != bytes_of("the player's own")) {
                 return std::string("the player's ") + name + " was touched";
             }
         }
         return "";
     }},
    {"a picture announcing 255 x 255 with 10 bytes of pixels",
     [](const std::string& f) {
         // The size announces 65025 pixels and five follow. Those five must be drawn from the top
         // of the first column down, and the rest of the screen must stay untouched.
         write_file(f + "/tover.pic", picture_bytes(255, 255, {31, 32, 33, 34, 35}));
     },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result& run, const std::string&) {
         return same_game_over_but(run, {31, 32, 33, 34, 35});
     }},
    {"a picture of 3 words, one of them cut",
     [](const std::string& f) {
         bytes file = picture_bytes(1, 3, {40, 41, 42});
         // Leaves five bytes of pixels: two whole words and one byte of the third, which must not
         // be drawn.
         file.pop_back();
         write_file(f + "/tover.pic", file);
     },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result& run, const std::string&) {
         return same_game_over_but(run, {40, 41});
     }},
    {"a picture longer than it announces",
     [](const std::string& f) {
         // Six words follow a size of 1 x 2. The last four must be ignored and not run on down the
         // column.
         write_file(f + "/tover.pic", picture_bytes(1, 2, {50, 51, 52, 53, 54, 55}));
     },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result& run, const std::string&) {
         return same_game_over_but(run, {50, 51});
     }},
    {"an empty picture file", [](const std::string& f) { write_file(f + "/tover.pic", {}); },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result& run, const std::string&) { return same_game_over_but(run, {}); }},
    {"a folder in a picture's place",
     [](const std::string& f) {
         // The picture has to go first, since a folder cannot be made under a name that a file
         // holds.
         fs::remove(f + "/tover.pic");
         fs::create_directory(f + "/tover.pic");
     },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result& run, const std::string&) { return same_game_over_but(run, {}); }},
    {"a palette with intensities above 63",
     [](const std::string& f) {
         bytes words;
         for (int i = 0; i < 768; ++i) {
             // The low bytes run from 64 to 255, all above the 6-bit range. The second byte of
             // each word changes too, to show that it has no influence on the colour.
             words.push_back(static_cast<uint8_t>(64 + i % 192));
             words.push_back(static_cast<uint8_t>(i % 7));
         }
         write_file(f + "/pxqstnd.pal", words);
     },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result& run, const std::string&) {
         bytes intensities;
         for (int i = 0; i < 768; ++i) {
             // The six low bits are what counts: index 5 gives 69, which becomes 5, and index 191
             // gives 255, which becomes 63.
             intensities.push_back(static_cast<uint8_t>((64 + i % 192) & 63));
         }
         return palette_is(run, intensities);
     }},
    {"a palette file of 101 bytes",
     [](const std::string& f) {
         bytes words;
         for (int i = 0; i < 50; ++i) {
             words.push_back(static_cast<uint8_t>(10 + i));
             words.push_back(1);
         }
         // A lone byte after 50 whole words. If it were taken as an intensity, it would show as 63
         // in the last part of register 16.
         words.push_back(63);
         write_file(f + "/pxqstnd.pal", words);
     },
     table_of({}), files_after::saved, nullptr, false,
     [](const run_result& run, const std::string&) {
         // Intensities that the file does not reach are 0. The 50 words fill registers 0 to 15 and
         // two of the three parts of register 16.
         bytes intensities(768, 0);
         for (int i = 0; i < 50; ++i) {
             intensities[i] = static_cast<uint8_t>(10 + i);
         }
         return palette_is(run, intensities);
     }},
    {"the palette file missing", [](const std::string& f) { fs::remove(f + "/pxqstnd.pal"); },
     table_of({}), files_after::saved, "pxqstnd.pal", false,
     [](const run_result& run, const std::string&) { return palette_is(run, standard_colours()); }},
    {"a folder in the palette file's place",
     [](const std::string& f) {
         fs::remove(f + "/pxqstnd.pal");
         fs::create_directory(f + "/pxqstnd.pal");
     },
     table_of({}), files_after::saved, "pxqstnd.pal", false,
     [](const run_result& run, const std::string&) { return palette_is(run, standard_colours()); }},
};

// What a folder holds: each name with the bytes of a regular file, the
// target of a symbolic link (never followed: it may lead to a pipe or to
// /proc), nothing for anything else.
std::vector<std::pair<std::string, bytes>> snapshot(const std::string& folder) {
    // Taken before and after a run to show that a failed save changed nothing. Modes and the
    // contents of subfolders are not part of it.
    std::vector<std::pair<std::string, bytes>> found;
    for (const auto& name : folder_listing(folder)) {
        const std::string path = folder + "/" + name;
        // Must be asked first: is_regular_file follows links, so a link to a plain file would
        // otherwise be read through.
        if (fs::is_symlink(path)) {
            found.push_back({name, bytes_of("link to " + fs::read_symlink(path).string())});
        } else {
            found.push_back({name, fs::is_regular_file(path) ? read_file(path) : bytes{}});
        }
    }
    return found;
}

// The reference runs: the whole art without top-ten files, and the same
// without the game-over picture; what went wrong in them, or empty.
void make_references() {
    // Each failure leaves a text in problem and returns, since later steps need the results of
    // earlier ones. The tests look at problem before they use anything else in here.
    references& ref = reference();
    if (ref.made) {
        return;
    }
    ref.made = true;
    const std::string folder = art_folder();
    ref.full_art = run_on(folder);
    if (ref.full_art.status != 0) {
        ref.problem = "the whole art's run ended with " + std::to_string(ref.full_art.status) +
                      ": " + ref.full_art.errors;
        return;
    }
    const bytes scores = read_file(folder + "/topscore.top");
    // Checked before the first two bytes are put together into the score.
    if (scores.size() != 20u) {
        ref.problem =
            "the whole art's run left a scores file of " + std::to_string(scores.size()) + " bytes";
        return;
    }
    // Low byte first: bytes 44 and 1 would mean 44 + 256 = 300. The scores file was new, so the
    // only entry stands in the first place.
    ref.score = scores[0] | (scores[1] << 8);
    // The tables in the cases were written for a small score, as that of a single stone. Outside 1
    // to 49 their failures would say little, so the run is refused here.
    if (ref.score <= 0 || ref.score >= 50) {
        ref.problem = "the whole art's run scored " + std::to_string(ref.score) +
                      ": the cases' tables expect one dropped stone's points";
        return;
    }
    const std::string without = art_folder();
    // This run gives the game-over screen without its picture, on which same_game_over_but puts
    // the pixels it expects.
    fs::remove(without + "/tover.pic");
    ref.without_tover = run_on(without);
    if (ref.without_tover.status != 0) {
        ref.problem = "the run without tover.pic ended with " +
                      std::to_string(ref.without_tover.status) + ": " + ref.without_tover.errors;
    }
}

// GoogleTest finds this by the argument's type and uses it in messages; without it, a row would be
// printed as raw bytes.
void PrintTo(const bad_file_case& c, std::ostream* out) {
    *out << '"' << c.what << '"';
}

}  // namespace

namespace {

// The bad files' table, one test a row, each named after its row: the
// reference runs are made once for the rows a program runs.
class bad_files : public ::testing::TestWithParam<bad_file_case> {
  protected:
    // Runs once before the first row's test. Later tests read the shots of these runs, so their
    // folders stay until the suite ends.
    static void SetUpTestSuite() { make_references(); }
    static void TearDownTestSuite() {
        for (const auto& folder : made_folders()) {
            // Not done after each test, because the reference runs' folders are in the same list.
            fs::remove_all(folder);
        }
        // The two-copies test uses the list again and must find its own folders there.
        made_folders().clear();
    }
};

// A row's name in the test's: its words, each run of other characters an
// underscore.
std::string row_name(const ::testing::TestParamInfo<bad_file_case>& info) {
    // GoogleTest accepts letters, digits and underscores in these names. "a picture of 3 words,
    // one of them cut" becomes a_picture_of_3_words_one_of_them_cut: the comma and the blank
    // together make one underscore.
    std::string name;
    for (const char* p = info.param.what; *p != '\0'; ++p) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // may have.
        if (std::isalnum(static_cast<unsigned char>(*p)) != 0) {
            name += *p;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name;
}

}  // namespace

// The steps depend on their order: the case prepares the folder, a snapshot is taken, the game
// runs, modes are set back, and then screen, messages and files are compared with what the row
// says.
TEST_P(bad_files, every_case_ends_by_itself_and_keeps_what_it_should) {
    const references& ref = reference();
    // Stops here if the reference runs failed, as the score and the pictures used below would mean
    // nothing.
    ASSERT_EQ(ref.problem, "");
    const bad_file_case& c = GetParam();
#ifdef _WIN32
    // A folder's permission bits and another user are a POSIX system's.
    if (c.as_nobody || c.posix_only != nullptr) {
        GTEST_SKIP() << "a POSIX system's case ("
                     << (c.posix_only != nullptr ? c.posix_only : "permission bits, another user")
                     << ")";
    }
    const bool root = false;
#else
    const bool root = geteuid() == 0;
#endif
    const std::string folder = art_folder();
    c.make(folder);
    // Without root the game runs as the current user, for whom a folder of mode 0555 is still a
    // barrier. The other as_nobody rows open their folder to everyone, so they are skipped here.
    if (c.as_nobody && !root && access(folder.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "the folder stays writable here";
    }
    // After make and before the run, so the planted files count as old ones.
    const auto before = snapshot(folder);
    const run_result run = run_on(folder, c.as_nobody && root);
    // Comes before the checks, so that an assertion that fails cannot leave a folder behind that
    // resists removal.
    chmod(folder.c_str(), 0755);

    EXPECT_EQ(run.status, 0) << run.errors;
    // The screen shows the new entry even when the save fails, so this one table serves for both
    // outcomes.
    const table shown = after_game(c.loaded, ref.score, "ZED");
    EXPECT_EQ(mismatch_of_table(run.shot("top"), shown), "");

    // A save that fails is tried once more before the program ends: a
    // line that says so, and one more line about the file.
    const std::string last_try = "zantik: saving the top ten before the end";
    long lines = 0;
    long last_tries = 0;
    std::istringstream each(run.errors);
    for (std::string line; std::getline(each, line);) {
        if (line.compare(0, last_try.size(), last_try) == 0) {
            ++last_tries;
        } else {
            ++lines;
            // A row without an error word allows no message, so any line other than the last-try
            // one fails.
            EXPECT_TRUE(c.error_word != nullptr && line.find(c.error_word) != std::string::npos)
                << run.errors;
        }
    }
    const bool save_fails = c.after == files_after::kept;
    EXPECT_EQ(last_tries, save_fails ? 1 : 0) << run.errors;
    // A failing save adds one line about the file at the last try. A row with two error lines that
    // keeps its files therefore expects three, besides the line that announces the try.
    EXPECT_EQ(lines, c.error_word == nullptr ? 0 : c.error_lines + (save_fails ? 1 : 0))
        << run.errors;

    const std::string names = folder + "/topnames.top";
    const std::string scores = folder + "/topscore.top";
    switch (c.after) {
        case files_after::saved:
            // Reading follows links, so this also covers the rows where the real names file lies
            // in another folder.
            EXPECT_EQ(read_file(names), names_bytes(shown));
            EXPECT_EQ(read_file(scores), scores_of(shown));
            break;
        case files_after::kept: {
            EXPECT_EQ(snapshot(folder), before) << "the old files changed or a new one was left";
            break;
        }
    }
    for (const auto& name : folder_listing(folder)) {
        // Names that start with a dot are accepted if the case put them there, which leaves room
        // for the planted leftovers that must stay.
        const bool there_before = std::any_of(before.begin(), before.end(),
                                              [&](const auto& e) { return e.first == name; });
        EXPECT_TRUE(name[0] != '.' || there_before) << "a new file was left behind: " << name;
#ifndef _WIN32
        // What a save of the player's left is finished or removed.
        struct stat info {};
        // lstat looks at a link itself. Files of another user are left out, since the game has to
        // leave those alone.
        const bool own =
            lstat((folder + "/" + name).c_str(), &info) == 0 && info.st_uid == geteuid();
        // Unlike the check on the first character, this one also catches leftovers that the case
        // planted itself, which the game has to finish or clear away.
        EXPECT_FALSE(own && (name.find(".new-") != std::string::npos ||
                             name.find(".old-") != std::string::npos))
            << "a save's file was left: " << name;
#endif
    }
    if (c.check != nullptr) {
        // Last, since a check may change modes in the folder, as the one for the closed folder
        // does.
        EXPECT_EQ(c.check(run, folder), "");
    }
}

// With an empty prefix the suite keeps the plain name bad_files, and the row's name follows the
// test's.
INSTANTIATE_TEST_SUITE_P(, bad_files, ::testing::ValuesIn(cases), row_name);

// ---- two copies of the game in one folder ------------------------------------------

namespace {

// ZANTIK_SOAK_TRIALS sets the number of trials (20 by default).
int copy_trials() {
    // atoi gives 0 for text that is not a number, so such text, a zero and a negative number all
    // lead to 20 trials.
    const char* text = std::getenv("ZANTIK_SOAK_TRIALS");
    const int trials = text != nullptr ? std::atoi(text) : 0;
    return trials > 0 ? trials : 20;
}

// The exit status of a copy, which is ended after a minute (-1).
int status_of(process& child) {
    const int status = wait_for_process(child, std::chrono::minutes(1));
    if (status == -1) {
        // A copy that hangs must not live on into the next trials and keep its folder in use.
        end_process(child);
    }
    return status;
}

// Accepts either of two tables. The copy that saves first may show its own entry alone or, if the
// other's save is already there, both. When neither fits, the fault against the first table is
// reported.
std::string shown_table_mismatch(const bytes& screen, const table& a, const table& b) {
    const std::string first = mismatch_of_table(screen, a);
    return first.empty() || mismatch_of_table(screen, b).empty() ? "" : first;
}

}  // namespace

// Two copies play the same short game in one folder at the same moment and
// both place: the files must end with both entries, names and scores of
// the same table, and each copy's top-ten screen shows the table it saved.
TEST(two_copies, both_entries_are_kept_and_the_files_stay_a_pair) {
    // A run alone finds out what the script scores, so the tables for the two copies need no fixed
    // number.
    const std::string probe = art_folder();
    const run_result first = run_on(probe);
    ASSERT_EQ(first.status, 0) << first.errors;
    const bytes probe_scores = read_file(probe + "/topscore.top");
    ASSERT_EQ(probe_scores.size(), 20u);
    const int score = probe_scores[0] | (probe_scores[1] << 8);
    ASSERT_GT(score, 0);
    // The score must stay below the 600 of H4, so that both new names land under the five given
    // entries.
    ASSERT_LT(score, 600);

    const table start =
        table_of({{1000, "H0"}, {900, "H1"}, {800, "H2"}, {700, "H3"}, {600, "H4"}});
    const table one_alone = after_game(start, score, "ONE");
    const table two_alone = after_game(start, score, "TWO");
    // Equal scores stay above a newer one, so the order of the two names in the file tells which
    // copy saved first: "ONE" above "TWO" here, the reverse in two_first.
    const table one_first = after_game(one_alone, score, "TWO");
    const table two_first = after_game(two_alone, score, "ONE");
    const int trials = copy_trials();
    // The copies share one game folder, or each has its own whose top-ten
    // files are links into one shared folder.
    for (const bool linked : {false, true}) {
#ifdef _WIN32
        if (linked) {
            std::printf("two copies through links: skipped, a POSIX system's links\n");
            continue;
        }
#endif
        int one_saved_first = 0;
        for (int trial = 0; trial < trials; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial) + (linked ? ", through links" : ""));
            // In the linked pass this folder holds nothing but the top-ten files, and each copy
            // gets its own folder with the art below.
            const std::string folder = linked ? new_folder() : art_folder();
            write_file(folder + "/topnames.top", names_bytes(start));
            write_file(folder + "/topscore.top", scores_of(start));
            std::vector<std::string> dirs(2, folder);
            if (linked) {
                for (std::string& dir : dirs) {
                    dir = art_folder();
                    // The target is named by the shared folder's path, so both copies reach the
                    // same two files from different folders. A lock or a temporary file kept
                    // beside the link instead of the real file would not bring them together.
                    fs::create_symlink(folder + "/topnames.top", dir + "/topnames.top");
                    fs::create_symlink(folder + "/topscore.top", dir + "/topscore.top");
                }
            }
            std::vector<std::string> shots;
            std::vector<process> copies(2);
            // Both copies are started before either is waited for, so that their saves can
            // overlap.
            for (size_t c = 0; c < copies.size(); ++c) {
                shots.push_back(new_folder());
                const std::string keys = shots.back() + "/keys.txt";
                std::string script = game_keys;
                // The same length of name keeps the two scripts equal in their number of keys, and
                // so the copies close together in time.
                script.replace(script.find("ZED"), 3, c == 0 ? "ONE" : "TWO");
                write_file(keys, bytes_of(script));
                process_options options;
                options.error_file = shots.back() + "/errors.txt";
                ASSERT_TRUE(start_process(
                    {ZANTIK_BINARY_DIR "/zantik-headless" ZANTIK_EXE, "--dir", dirs[c], "--keys",
                     keys, "--ticks", "20", "--shots", shots.back()},
                    options, copies[c]));
            }
            // Both must have ended before the files are read, or the second save might still be
            // under way.
            for (size_t c = 0; c < copies.size(); ++c) {
                EXPECT_EQ(status_of(copies[c]), 0);
                EXPECT_EQ(read_file(shots[c] + "/errors.txt"), bytes{});
            }
            const bytes names = read_file(folder + "/topnames.top");
            const bytes scores = read_file(folder + "/topscore.top");
            // Decides by the names file which copy came first; all later expectations in the trial
            // follow from it.
            const bool one_then_two = names == names_bytes(one_first);
            ASSERT_TRUE(one_then_two || names == names_bytes(two_first))
                << "an entry was lost or the names file is of neither table";
            // The scores must come from the same table as the names. Names of one save beside
            // scores of another would be a torn pair.
            ASSERT_EQ(scores, scores_of(one_then_two ? one_first : two_first))
                << "the scores file is not of the names file's table";
            one_saved_first += one_then_two;
            const table& both = one_then_two ? one_first : two_first;
            const bytes one_top = read_shot_pixels(shots[0] + "/top.png");
            const bytes two_top = read_shot_pixels(shots[1] + "/top.png");
            // The copy that saved first may show either table, while the second has read the first
            // one's entry and must show both.
            EXPECT_EQ(shown_table_mismatch(one_top, one_then_two ? one_alone : both, both), "");
            EXPECT_EQ(shown_table_mismatch(two_top, one_then_two ? both : two_alone, both), "");
            // Shown by at least one copy, since the later save takes in the earlier entry.
            EXPECT_TRUE(mismatch_of_table(one_top, both).empty() ||
                        mismatch_of_table(two_top, both).empty())
                << "no copy showed the table with both entries";
            // Through links, leftovers could lie beside the real files or beside either copy's
            // links. Without links the three are one folder, looked at three times.
            for (const std::string& place : {folder, dirs[0], dirs[1]}) {
                for (const auto& name : folder_listing(place)) {
                    EXPECT_NE(name[0], '.') << "a temporary file was left behind: " << name;
                }
            }
        }
        // Shows how the order fell out. If one copy came first in each trial, the other order was
        // not put to the test.
        std::printf("%d trials of two copies%s: \"ONE\" saved first %d times, \"TWO\" %d times\n",
                    trials, linked ? " in two folders through links" : "", one_saved_first,
                    trials - one_saved_first);
    }
    for (const auto& folder : made_folders()) {
        fs::remove_all(folder);
    }
}
