// Tests of the top-ten table: placing a score, inserting it, the bytes of
// both files, loading missing, short and odd files, and saves that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "display/file_system/file_system.h"
#include "display/services.h"
#include "game/game_state.h"
#include "scores/high_scores.h"
#include "scores/top_ten_screens.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Scores must hold at least ten values, because all ten are indexed; names may be shorter, and the
// entries past its end get an empty name. The table starts zeroed, so the newline written after
// the name is followed by the zero that ends the text. With its newline and zero, a name must fit
// the array, since nothing here cuts it.
high_score_table table_of(const std::vector<int>& scores, const std::vector<std::string>& names) {
    high_score_table table{};
    for (int k = 0; k < 10; ++k) {
        table[k].score = static_cast<int16_t>(scores[k]);
        const std::string name = k < static_cast<int>(names.size()) ? names[k] : "";
        std::memcpy(table[k].name.data(), name.c_str(), name.size());
        table[k].name[name.size()] = '\n';
    }
    return table;
}

// Steps of ten leave room for a score between two neighbours. 95 goes between A's 100 and B's 90,
// and 50 ties with F at index 5. The letters make a moved entry visible by name as well as by
// score.
const std::vector<int> falling = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
const std::vector<std::string> letters = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};

// The name without its newline and zero.
std::string name_of(const high_score_entry& entry) {
    // Reads up to the first zero and takes off one newline at most. An entry holding only a
    // newline gives an empty string, and so does an all-zero entry, so the two look alike to tests
    // that compare through this helper.
    std::string name(entry.name.data());
    if (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

std::vector<int> scores_of(const high_score_table& table) {
    std::vector<int> scores;
    for (const auto& entry : table) {
        scores.push_back(entry.score);
    }
    return scores;
}

std::vector<std::string> names_of(const high_score_table& table) {
    std::vector<std::string> names;
    for (const auto& entry : table) {
        names.push_back(name_of(entry));
    }
    return names;
}

// Every name gets its own 13, 10 pair, the last one included. Ten empty names therefore make 20
// bytes, not an empty text, which is why callers pass ten names when they compare with a whole
// saved file.
std::string names_file_text(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += name + "\r\n";
    }
    return text;
}

// Fixture for the tests that touch files. Call start() before path(), write_files() or loaded():
// until then folder is empty and the paths would point at the root. Each start() moves folder to
// what start_scratch_machine returns, so a test that loops over cases calls it once per case, and
// nothing the earlier case wrote is found in the next.
class high_scores : public ::testing::Test {
  protected:
    // The palette is the one file present before a test writes its own, so the folder listings
    // below expect it beside the two top-ten files.
    void start(const std::string& script = "") {
        folder = start_scratch_machine(script);
        write_file(folder + "/pxqstnd.pal", sample_palette_file());
    }
    std::string path(const char* name) const { return folder + "/" + name; }
    void write_files(const std::vector<int>& scores, const std::vector<std::string>& names) {
        write_file(path(names_file), bytes_of(names_file_text(names)));
        write_file(path(scores_file), word_bytes(scores));
    }
    // Starts from a zeroed table, so bytes that loading leaves alone compare as zero. It reads
    // what is in the game folder now, which lets a test check the files after a save without
    // relying on the table it kept in memory.
    high_score_table loaded() const {
        high_score_table table{};
        load_high_scores(table);
        return table;
    }
    std::string folder;
};

}  // namespace

// ---- placing ------------------------------------------------------------------------

TEST(placing, a_score_is_placed_below_every_entry_it_does_not_beat) {
    // A place is an index from 0 to 9; 10 means that the score does not enter the table.
    struct place_case {
        std::vector<int> table;
        int score;
        int place;
    };
    const std::vector<int> empty(10, 0);
    const std::vector<int> negative = {-10, -20, -30, -40, -50, -60, -70, -80, -90, -100};
    const std::vector<int> equal(10, 50);
    // A tie goes below the entry it equals: 50 against falling passes 100 down to 50 and lands at
    // 6. A tie with the tenth entry therefore gives 10, no place. An empty table holds zeros, so 0
    // does not enter but 1 takes place 0. The negative table shows that the order, not the sign,
    // decides: -95 lies between -90 at index 8 and -100 at index 9. The limits of 16 bits are
    // tried at both ends.
    const place_case cases[] = {
        {falling, 200, 0},    {falling, 101, 0},  {falling, 100, 1},   {falling, 95, 1},
        {falling, 50, 6},     {falling, 11, 9},   {falling, 10, 10},   {falling, 9, 10},
        {falling, -5, 10},    {empty, 0, 10},     {empty, 1, 0},       {empty, -1, 10},
        {negative, -100, 10}, {negative, -95, 9}, {negative, -10, 1},  {negative, 0, 0},
        {equal, 50, 10},      {equal, 51, 0},     {falling, 32767, 0}, {negative, -32768, 10},
    };
    for (const auto& c : cases) {
        const high_score_table table = table_of(c.table, letters);
        EXPECT_EQ(find_place(table, c.score), c.place)
            << "score " << c.score << " against " << c.table[0] << ".." << c.table[9];
    }
}

TEST(placing, an_insert_moves_the_entries_below_down_and_drops_the_tenth) {
    high_score_table table = table_of(falling, letters);
    // Place 0 moves all ten entries, place 6 only those from G on, and place 9 none: there the new
    // entry simply takes J's slot. The table is built afresh before each insert, because the one
    // before has changed it.
    insert_high_score(table, find_place(table, 500), 500, "Top");
    EXPECT_EQ(scores_of(table), (std::vector<int>{500, 100, 90, 80, 70, 60, 50, 40, 30, 20}));
    EXPECT_EQ(names_of(table),
              (std::vector<std::string>{"Top", "A", "B", "C", "D", "E", "F", "G", "H", "I"}));

    table = table_of(falling, letters);
    insert_high_score(table, find_place(table, 50), 50, "Tie");
    EXPECT_EQ(scores_of(table), (std::vector<int>{100, 90, 80, 70, 60, 50, 50, 40, 30, 20}));
    EXPECT_EQ(names_of(table),
              (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "Tie", "G", "H", "I"}));

    table = table_of(falling, letters);
    insert_high_score(table, find_place(table, 15), 15, "Last");
    EXPECT_EQ(scores_of(table), (std::vector<int>{100, 90, 80, 70, 60, 50, 40, 30, 20, 15}));
    EXPECT_EQ(name_of(table[9]), "Last");
}

// ---- entering a score ---------------------------------------------------------------------

TEST_F(high_scores, a_score_equal_to_the_tenth_changes_nothing_and_reads_no_key) {
    // The script offers keys that must stay unread. A score of 10 only equals the tenth entry, so
    // enter_high_score has to return before it asks for a name, and the empty key log further down
    // proves that it did.
    start("Zed<enter>");
    write_files(falling, letters);
    const auto names_before = read_file(path(names_file));
    const auto scores_before = read_file(path(scores_file));
    // Taken before the call, so that a helper file created and left in the folder would show, not
    // just a change to the two top-ten files.
    const auto listing = folder_listing(folder);
    high_score_table table = loaded();
    const high_score_table before = table;
    enter_high_score(table, 10);
    EXPECT_EQ(scores_of(table), scores_of(before));
    EXPECT_EQ(names_of(table), names_of(before));
    EXPECT_EQ(read_file(path(names_file)), names_before);
    EXPECT_EQ(read_file(path(scores_file)), scores_before);
    EXPECT_EQ(folder_listing(folder), listing);
    EXPECT_TRUE(headless_log().empty()) << "a key was read";
    EXPECT_EQ(headless_counters().register_loads, 0) << "a screen was faded";
}

TEST_F(high_scores, an_entered_score_is_saved_in_both_files_in_table_order) {
    // Here typed is the scripted keys, place the index expected in the falling table, and stored
    // the name as it should be kept. The 30 typed characters of the fourth case are cut to the
    // first 18, A to R, and Enter alone stores an empty name.
    struct entry_case {
        int score;
        const char* typed;
        int place;
        const char* stored;
    };
    const entry_case cases[] = {
        {500, "Top<enter>", 0, "Top"},
        {50, "Tie<enter>", 6, "Tie"},
        {11, "Low<enter>", 9, "Low"},
        {95, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234<enter>", 1, "ABCDEFGHIJKLMNOPQR"},
        {95, "<enter>", 1, ""},
        {95, "Jo Ann-Marie 3rd.<enter>", 1, "Jo Ann-Marie 3rd."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        start(c.typed);
        write_files(falling, letters);
        high_score_table table = loaded();
        enter_high_score(table, c.score);

        std::vector<int> scores = falling;
        std::vector<std::string> names = letters;
        // The expected table is worked out without calling the code under test: insert at the
        // given place, then drop the eleventh element. For 95 at place 1 that gives 100, 95, 90
        // and so on down to 20, and the 10 falls out.
        scores.insert(scores.begin() + c.place, c.score);
        names.insert(names.begin() + c.place, c.stored);
        scores.pop_back();
        names.pop_back();
        EXPECT_EQ(scores_of(table), scores);
        EXPECT_EQ(names_of(table), names);
        EXPECT_EQ(read_file(path(names_file)), bytes_of(names_file_text(names)));
        EXPECT_EQ(read_file(path(scores_file)), word_bytes(scores));
        // The count is exact, so a fade left out or run twice would show. It is the same for every
        // case, which also means that each start() begins counting from zero again.
        EXPECT_EQ(headless_counters().register_loads, 202) << "faded in and out";
        EXPECT_EQ(folder_listing(folder),
                  (std::vector<std::string>{"pxqstnd.pal", "topnames.top", "topscore.top"}));
    }
}

TEST_F(high_scores, enter_alone_stores_a_line_of_only_13_10) {
    start("<enter>");
    high_score_table table = loaded();  // no files: ten empty entries
    // Any score above 0 enters the empty table, so 7 takes place 0. All ten names are then empty
    // and each is stored as two bytes, which makes the 20 bytes asserted below; the loop steps
    // through them in pairs.
    enter_high_score(table, 7);
    const std::vector<uint8_t> names = read_file(path(names_file));
    ASSERT_EQ(names.size(), 20u);
    for (size_t i = 0; i < names.size(); i += 2) {
        EXPECT_EQ(names[i], 13) << "byte " << i;
        EXPECT_EQ(names[i + 1], 10) << "byte " << i + 1;
    }
    EXPECT_EQ(scores_of(loaded()), (std::vector<int>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// ---- the files --------------------------------------------------------------------------------

TEST_F(high_scores, scores_are_stored_as_20_little_endian_bytes) {
    start();
    // Chosen for their bytes. 266 is 0x010A, stored as 10, 1, and -266 is 0xFEF6, stored as F6,
    // FE. The byte 10 in 266 and in 10 is a line feed: a file written in text mode on Windows
    // would get a 13 before each and grow past 20 bytes. The two limits check that the sign
    // survives.
    const std::vector<int> scores = {32767, 266, 256, 255, 10, 1, 0, -2, -266, -32768};
    high_score_table table = table_of(scores, letters);
    ASSERT_TRUE(save_high_scores(table));
    const std::vector<uint8_t> bytes = read_file(path(scores_file));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0x7F, 10, 1, 0,    1,    255,  0,    10,   0,
                                           1,    0,    0,  0, 0xFE, 0xFF, 0xF6, 0xFE, 0x00, 0x80}));
    EXPECT_EQ(scores_of(loaded()), scores);
}

TEST_F(high_scores, a_saved_table_loads_back_identical) {
    start();
    // The names cover the longest length, an empty name, spaces at either end and punctuation,
    // none of which may be trimmed or escaped. The scores include the 16-bit limits and a pair of
    // equal zeros, whose order must be kept.
    const high_score_table table =
        table_of({32767, 1000, 266, 10, 0, 0, -1, -10, -266, -32768},
                 {"ABCDEFGHIJKLMNOPQR", "", "a b c", "  leading", "trailing  ", "x", "[]{}()<>!?",
                  "O'Neil", "\"quoted\"", "~@#$%^&*_+=|"});
    ASSERT_TRUE(save_high_scores(table));
    const high_score_table again = loaded();
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(again[k].score, table[k].score) << "entry " << k;
        // Compares the whole array, not just the text, so the bytes behind the newline must match
        // too. They are zero on both sides, since table_of() and loaded() each start from a zeroed
        // table.
        EXPECT_EQ(again[k].name, table[k].name) << "entry " << k;
    }
    // Saved again, the files are the same bytes.
    const auto names = read_file(path(names_file));
    const auto scores = read_file(path(scores_file));
    ASSERT_TRUE(save_high_scores(again));
    EXPECT_EQ(read_file(path(names_file)), names);
    EXPECT_EQ(read_file(path(scores_file)), scores);
    EXPECT_EQ(names, bytes_of(names_file_text(names_of(table))));
}

TEST_F(high_scores, names_file_lines_are_read_one_name_each) {
    struct names_case {
        const char* what;
        std::string text;
        std::vector<std::string> names;  // the first entries; the rest empty
    };
    const std::string n18 = "ABCDEFGHIJKLMNOPQR";
    // A name keeps at most 18 characters and the rest of its line is skipped, so the 40-character
    // line still leaves Bob as the second name and not as a remainder. A line feed alone ends a
    // line as well, and an empty line counts as a name. The literal with byte 26 is split in two
    // because C is a hexadecimal digit: written in one piece, the escape would swallow it.
    const names_case cases[] = {
        {"18 characters", n18 + "\r\nBob\r\n", {n18, "Bob"}},
        {"19 characters", n18 + "S\r\nBob\r\n", {n18, "Bob"}},
        {"20 characters", n18 + "ST\r\nBob\r\n", {n18, "Bob"}},
        {"40 characters", n18 + n18 + "STUV\r\nBob\r\nCid\r\n", {n18, "Bob", "Cid"}},
        {"long last line without a newline", "Ann\r\n" + n18 + "STUVW", {"Ann", n18}},
        {"line feeds alone", "Ann\nBob\n\nDee\n", {"Ann", "Bob", "", "Dee"}},
        {"no newline at the end", "Ann\r\nBob", {"Ann", "Bob"}},
        {"byte 26 ends the text",
         "Ann\r\nBob\r\n\x1a"
         "Cid\r\nDee\r\n",
         {"Ann", "Bob"}},
        {"more than ten lines",
         "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        write_file(path(names_file), bytes_of(c.text));
        std::vector<std::string> wanted = c.names;
        // Fills up with empty names, because a loaded table has ten entries whatever the file
        // held.
        wanted.resize(10);
        const high_score_table table = loaded();
        EXPECT_EQ(names_of(table), wanted);
        for (const auto& entry : table) {
            // Every name has its newline and fits with it.
            EXPECT_EQ(entry.name[std::strlen(entry.name.data()) - 1], '\n');
            // 18 characters and the newline make 19. The check before this one relies on the name
            // not being empty: with length 0 its index would wrap round.
            EXPECT_LE(std::strlen(entry.name.data()), 19u);
        }
        // Saved again, every name is one line.
        ASSERT_TRUE(save_high_scores(table));
        // The rewritten file has exactly ten lines, each ending in 13, 10, whatever endings were
        // read. Lines eleven and twelve and the text behind byte 26 do not come back.
        EXPECT_EQ(read_file(path(names_file)), bytes_of(names_file_text(wanted)));
    }
}

TEST_F(high_scores, missing_or_short_files_give_empty_entries_with_score_0) {
    // The two flags tell a missing file from an empty one: with a flag false the text or bytes
    // beside it are not written at all. Names and scores list only the leading entries and are
    // padded to ten before the comparison.
    struct files_case {
        const char* what;
        bool names_file_there;
        std::string names_text;
        bool scores_file_there;
        std::vector<uint8_t> scores_bytes;
        std::vector<std::string> names;
        std::vector<int> scores;
    };
    // The files are read independently, so names without scores get 0 and scores without names get
    // an empty name. Of the five score bytes 1, 0, 2, 0, 3 the first four make 1 and 2, and the
    // odd last byte gives no score. In the 30-byte file each pair 1, 1 is 0x0101, or 257; ten of
    // them are used and the last ten bytes are ignored.
    const files_case cases[] = {
        {"no files", false, "", false, {}, {}, {}},
        {"three names, five score bytes",
         true,
         "Ann\r\nBob\r\nCid\r\n",
         true,
         {1, 0, 2, 0, 3},
         {"Ann", "Bob", "Cid"},
         {1, 2}},
        {"names only", true, "Ann\r\n", false, {}, {"Ann"}, {}},
        {"scores only", false, "", true, {5, 0, 6, 0}, {}, {5, 6}},
        {"empty scores file", true, "", true, {}, {}, {}},
        {"scores file of 30 bytes",
         false,
         "",
         true,
         std::vector<uint8_t>(30, 1),
         {},
         std::vector<int>(10, 257)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        if (c.names_file_there) {
            write_file(path(names_file), bytes_of(c.names_text));
        }
        if (c.scores_file_there) {
            write_file(path(scores_file), c.scores_bytes);
        }
        std::vector<std::string> names = c.names;
        names.resize(10);
        std::vector<int> scores = c.scores;
        scores.resize(10);
        high_score_table table = table_of(falling, letters);  // overwritten whole
        load_high_scores(table);
        EXPECT_EQ(names_of(table), names);
        EXPECT_EQ(scores_of(table), scores);
    }
}

TEST_F(high_scores, folders_in_place_of_the_files_load_as_missing_files) {
    start();
    ASSERT_TRUE(fs::create_directory(path(names_file)));
    ASSERT_TRUE(fs::create_directory(path(scores_file)));
    EXPECT_EQ(names_of(loaded()), std::vector<std::string>(10));
    EXPECT_EQ(scores_of(loaded()), std::vector<int>(10, 0));
}

// ---- saves that fail ---------------------------------------------------------------------------

TEST_F(high_scores, a_failed_save_keeps_the_new_entry_in_the_table_and_the_old_files) {
    start("Ann<enter>");
    write_file(path(scores_file), word_bytes(falling));
    // A folder where the names file should be: it cannot be replaced.
    ASSERT_TRUE(fs::create_directory(path(names_file)));
    high_score_table table = table_of(falling, letters);
    testing::internal::CaptureStderr();
    enter_high_score(table, 500);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(name_of(table[0]), "Ann");
    EXPECT_EQ(table[0].score, 500);
    // Counting newlines checks that one failed save reports one line, not one for each file or
    // each attempt.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("topnames.top"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_directory(path(names_file)));
    // The names file is the one that cannot be replaced, yet the scores file must keep its old
    // bytes too. A new scores file beside old names would pair scores with the wrong players.
    EXPECT_EQ(read_file(path(scores_file)), word_bytes(falling)) << "scores file changed";
    EXPECT_EQ(folder_listing(folder),
              (std::vector<std::string>{"pxqstnd.pal", "topnames.top", "topscore.top"}))
        << "a new file was left behind";
    EXPECT_EQ(headless_counters().register_loads, 202) << "the screen still fades out";
}

#ifndef _WIN32
namespace {

// In a child process that cannot write into the folder (as root: one that
// has given up root), a save fails with one line on standard error. Exit
// status: 0 saved, 1 failed, 77 the folder stayed writable.
int save_in_read_only_folder(const std::string& folder, const high_score_table& table,
                             const std::string& errors_path) {
    // The save runs in a child because giving up root cannot be undone, and the test process still
    // needs its rights afterwards to restore the folder and run the other tests.
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. If either call fails the child reports 77, which the caller turns into a skipped
        // test.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(77);
        }
        if (access(folder.c_str(), W_OK) == 0) {
            _exit(77);
        }
        FILE* errors = std::fopen(errors_path.c_str(), "w");
        // Puts the error file in place of standard error, so that the parent can read the message
        // after the child has gone. Status 78 means this setup failed; the caller skips only on
        // 77, so 78 fails the test.
        if (errors == nullptr || dup2(fileno(errors), 2) < 0) {
            _exit(78);
        }
        set_game_folder(folder.c_str());
        // _exit ends the child without running the exit handlers or writing out the buffered
        // output it copied from the test process at the fork.
        _exit(save_high_scores(table) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which is neither the skip status nor the expected 1, so
    // a crash in the save fails the test.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace
#endif

TEST_F(high_scores, a_save_into_a_read_only_folder_fails_with_one_line_and_keeps_the_files) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: a folder's permission bits and another user";
#else
    start();
    write_files(falling, letters);
    const auto names_before = read_file(path(names_file));
    const auto scores_before = read_file(path(scores_file));
    const auto listing = folder_listing(folder);
    // The error file lies outside the folder, in one the child may write.
    const std::string outside = make_scratch_folder();
    ASSERT_EQ(chmod(outside.c_str(), 0777), 0);
    const std::string errors_path = outside + "/stderr.txt";
    // Reading and searching stay allowed, so the child can still open the old files; what it
    // cannot do is create or rename anything in the folder.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const int status = save_in_read_only_folder(
        folder, table_of({9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {"new"}), errors_path);
    // Restored before the status is looked at, because the skip below leaves the test at once and
    // would otherwise leave the folder read-only.
    chmod(folder.c_str(), 0755);
    if (status == 77) {
        GTEST_SKIP() << "cannot make a folder this process is unable to write into";
    }
    EXPECT_EQ(status, 1) << "the save reported success";
    const std::vector<uint8_t> bytes = read_file(errors_path);
    const std::string errors(bytes.begin(), bytes.end());
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("topnames.top"), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::strerror(EACCES)), std::string::npos) << errors;
    EXPECT_EQ(read_file(path(names_file)), names_before);
    EXPECT_EQ(read_file(path(scores_file)), scores_before);
    EXPECT_EQ(folder_listing(folder), listing);
#endif
}

// ---- two copies of the game: the folder's save lock ---------------------------------------------

namespace {

// The folder's save lock as another copy of the game holds it: on POSIX
// systems the folder's own flock; on Windows a lock on the lock file.
struct other_copy_lock {
    // Is -1 once released, so that the destructor after an explicit release() does not close the
    // same number again, which might by then belong to another file.
    int fd;
#ifdef _WIN32
    explicit other_copy_lock(const std::string& folder) : fd(open_folder_lock(folder)) {
        EXPECT_GE(fd, 0);
        EXPECT_EQ(try_lock_folder(fd), lock_attempt::taken);
    }
    void release() {
        if (fd >= 0) {
            close_folder_lock(fd);
            fd = -1;
        }
    }
#else
    // Opens the folder anew instead of sharing a descriptor. A flock belongs to the open file
    // description, so this lock conflicts with one the save takes through its own open, even
    // though both are in the same process.
    explicit other_copy_lock(const std::string& folder)
        : fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
        EXPECT_GE(fd, 0);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    void release() {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
#endif
    ~other_copy_lock() {
        release();
    }
};

}  // namespace

TEST_F(high_scores, a_save_waits_for_another_copys_save_and_keeps_its_entry) {
    start();
    write_files(falling, letters);
    high_score_table table = loaded();
    bool saved = false;
    {
        other_copy_lock other(folder);
        // The thread may reach the lock before or after the files below are rewritten; the result
        // is the same, because the lock is held until both are written. The flag it sets is read
        // only after join().
        std::thread saving([&] { saved = save_new_entry(table, 85, "Mine"); });
        // The other copy saves its own entry while this one waits.
        std::vector<int> scores = falling;
        std::vector<std::string> names = letters;
        scores.insert(scores.begin() + 1, 95);
        names.insert(names.begin() + 1, "Other");
        scores.pop_back();
        names.pop_back();
        write_files(scores, names);
        // Must come before join(): otherwise the save would wait for a lock that this thread keeps
        // while it waits for the save, until the save gave up.
        other.release();
        saving.join();
    }
    EXPECT_TRUE(saved);
    // The other copy's 95 has pushed out J's 10. The waiting save must then place its 85 in that
    // new table, below 90 at index 3, which pushes out the 20. Had it written the table it loaded
    // at first, "Other" would be lost.
    const std::vector<int> scores = {100, 95, 90, 85, 80, 70, 60, 50, 40, 30};
    const std::vector<std::string> names = {"A", "Other", "B", "Mine", "C",
                                            "D", "E",     "F", "G",    "H"};
    EXPECT_EQ(scores_of(table), scores) << "the table is not the one saved";
    EXPECT_EQ(names_of(table), names);
    EXPECT_EQ(read_file(path(names_file)), bytes_of(names_file_text(names)));
    EXPECT_EQ(read_file(path(scores_file)), word_bytes(scores));
}

TEST_F(high_scores, a_score_that_no_longer_places_once_another_copy_saved_writes_nothing) {
    start();
    write_files(falling, letters);
    high_score_table table = loaded();
    const std::vector<int> better = {200, 190, 180, 170, 160, 150, 140, 130, 120, 110};
    write_files(better, letters);
    const auto names_before = read_file(path(names_file));
    // True although nothing is written: a score that no longer places is not a failed save. The
    // table in memory is replaced by the better one from the files.
    EXPECT_TRUE(save_new_entry(table, 15, "Late"));
    EXPECT_EQ(scores_of(table), better) << "the table is the one in the files";
    EXPECT_EQ(read_file(path(names_file)), names_before);
    EXPECT_EQ(read_file(path(scores_file)), word_bytes(better));
}

TEST_F(high_scores, a_save_gives_up_after_5_seconds_of_another_copy_holding_the_lock) {
    start();
    write_files(falling, letters);
    high_score_table table = loaded();
    const auto names_before = read_file(path(names_file));
    const auto scores_before = read_file(path(scores_file));
    // Held until the test ends, so the save cannot get the lock however long it tries.
    other_copy_lock other(folder);
    const auto begun = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save_new_entry(table, 500, "Ann"));
    const std::string errors = testing::internal::GetCapturedStderr();
    // Only a lower bound is checked, so a slow machine does not fail the test. The steady clock is
    // used because it does not jump when the system time is set.
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("cannot lock the folder " + folder), std::string::npos) << errors;
    EXPECT_EQ(name_of(table[0]), "Ann") << "the entry is kept in memory";
    EXPECT_EQ(table[0].score, 500);
    EXPECT_EQ(read_file(path(names_file)), names_before);
    EXPECT_EQ(read_file(path(scores_file)), scores_before);
}

namespace {

// The browser's shared lock as the page keeps it (storage.js): a try that
// fails stays queued with the browser, and is granted once the other tab
// gives the lock back, unless it was withdrawn first.
struct browser_lock_model {
    // The states of the model: other_tab_holds is set by the test, queued means that a failed try
    // is still waiting with the browser, and held means that this side has the lock.
    bool other_tab_holds = false;
    bool queued = false;
    bool held = false;
};

// The try and release functions take no arguments, so they reach their state through this one
// object. It outlives a test, which is why the test below resets it first.
browser_lock_model& browser_lock() {
    static browser_lock_model model;
    return model;
}

// Can be called repeatedly while waiting: a failed call leaves the try queued, a later one that
// succeeds clears the queue mark, and one made while the lock is already held just confirms it.
bool browser_try_lock() {
    browser_lock_model& m = browser_lock();
    if (m.held) {
        return true;
    }
    if (m.other_tab_holds) {
        m.queued = true;
        return false;
    }
    m.queued = false;
    m.held = true;
    return true;
}

// Clears the queued try as well as the held lock, so the same call serves to give the lock back
// and to withdraw a try that never succeeded.
void browser_release() {
    browser_lock().held = false;
    browser_lock().queued = false;
}

}  // namespace

// A save that gives up waiting for the browser's shared lock withdraws its
// try: when the other tab gives the lock back, no tab is left holding it.
TEST_F(high_scores, a_given_up_wait_for_the_browsers_lock_is_withdrawn) {
    start();
    write_files(falling, letters);
    browser_lock() = browser_lock_model{};
    browser_lock().other_tab_holds = true;
    set_shared_folder_lock({browser_try_lock, browser_release});
    {
        const folder_lock lock = lock_file_pair(names_file, scores_file, 20);
        EXPECT_FALSE(lock) << "taken while another tab held the lock";
        EXPECT_NE(std::string(last_file_error()).find("another copy of the game held it"),
                  std::string::npos)
            << last_file_error();
    }
    // The other tab gives the lock back: a try still queued would get it
    // now, and keep it for good.
    browser_lock().other_tab_holds = false;
    // Plays the browser's part: a try left in the queue is granted as soon as the other tab lets
    // go, with nobody left to release it.
    if (browser_lock().queued) {
        browser_lock().held = true;
    }
    EXPECT_FALSE(browser_lock().held) << "the given-up try was granted the lock";
    {
        const folder_lock lock = lock_file_pair(names_file, scores_file, 20);
        EXPECT_TRUE(lock) << last_file_error();
        EXPECT_TRUE(browser_lock().held);
    }
    EXPECT_FALSE(browser_lock().held) << "the lock was not given back";
    // Takes the two functions out again, so that later tests do not lock through this model. The
    // checks above are EXPECTs, which do not leave the test, so a failed one still gets here.
    set_shared_folder_lock({nullptr, nullptr});
}

// ---- a save cut short -------------------------------------------------------------

namespace {

// The tie a save writes into its second file's new name: 64-bit FNV-1a of
// the first file's new bytes, as 16 hexadecimal digits.
std::string fnv1a_64(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const uint8_t b : bytes) {
        // The byte is mixed in before the multiplication, which is what makes it the 1a variant.
        // The product wraps modulo 2 to the 64th, as unsigned arithmetic does.
        hash = (hash ^ b) * 0x100000001b3ULL;
    }
    char text[17];
    // The zero padding keeps the tie at 16 digits even when the hash has leading zeros; the 17th
    // character of the buffer is the terminating zero.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

// What a save cut short left: its scores' new copy is the table's only
// when the save had committed (the names' new copy gone into place). A
// save whose new names equal the old ones ties to the names as they are,
// committed or not: the names' new copy still there tells.
TEST_F(high_scores, a_save_that_had_not_committed_never_counts_as_committed) {
    struct cut_short {
        const char* what;
        bool names_copy_left;  // the commit had not happened
        bool pending;          // the scores' new copy is the table's
    };
    const cut_short cases[] = {
        {"committed: the scores' new copy left", false, true},
        {"not committed: the names' new copy left too", true, false},
    };
    for (const cut_short& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        write_files(falling, letters);
        const std::vector<uint8_t> names = read_file(path(names_file));
        const std::vector<int> new_scores = {500, 90, 80, 70, 60, 50, 40, 30, 20, 10};
        // The tie is the hash of the names file as it stands, so it matches in both cases and
        // cannot tell them apart. Only the names' new copy, written next for the second case,
        // makes the difference.
        write_file(folder + "/.topscore.top.new-" + fnv1a_64(names) + "-Ab3dE9",
                   word_bytes(new_scores));
        if (c.names_copy_left) {
            write_file(folder + "/.topnames.top.new-Qx7Tz2", names);
        }
        // Asked before loaded(), which clears the leftovers away: afterwards no pending copy would
        // be there to find.
        game_file pending = open_pending_second(names_file, scores_file, file_mode::read_bytes);
        EXPECT_EQ(static_cast<bool>(pending), c.pending);
        if (pending) {
            uint8_t bytes[20];
            EXPECT_EQ(read_bytes(pending, bytes, 20), 20);
            EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 20), word_bytes(new_scores));
            close_file(pending);
        }
        // The start finishes it: forward, or back.
        testing::internal::CaptureStderr();
        const high_score_table table = loaded();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(scores_of(table), c.pending ? new_scores : falling);
        // Neither leftover copy may remain. When committed, the scores' copy has become the scores
        // file, with 500 on top; when not, both copies are gone and the old 100 stands.
        EXPECT_EQ(folder_listing(folder),
                  (std::vector<std::string>{"pxqstnd.pal", "topnames.top", "topscore.top"}));
    }
}

// ---- this run's entries ------------------------------------------------------------

// Both files removed while the game runs: the next save still holds the
// entry this run saved before.
TEST_F(high_scores, a_save_keeps_this_runs_earlier_entries_when_the_files_went) {
    start();
    high_score_table table = loaded();
    ASSERT_TRUE(save_new_entry(table, 50, "one"));
    fs::remove(path(names_file));
    fs::remove(path(scores_file));
    ASSERT_TRUE(save_new_entry(table, 40, "two"));
    EXPECT_EQ(read_file(path(names_file)),
              bytes_of(names_file_text({"one", "two", "", "", "", "", "", "", "", ""})));
    EXPECT_EQ(read_file(path(scores_file)), word_bytes({50, 40, 0, 0, 0, 0, 0, 0, 0, 0}));
    // An edit that drops one of them meanwhile does not drop it either,
    // and another copy's entries stay.
    write_files({45, 40, 0, 0, 0, 0, 0, 0, 0, 0}, {"other", "two"});
    // The files now lack "one" and hold another copy's 45. The save merges them with this run's
    // entries: 50 is put back on top, 45 stays, and "two", known from both sides, appears once,
    // not twice.
    ASSERT_TRUE(save_new_entry(table, 30, "three"));
    EXPECT_EQ(names_of(loaded()),
              (std::vector<std::string>{"one", "other", "two", "three", "", "", "", "", "", ""}));
    EXPECT_EQ(scores_of(loaded()), (std::vector<int>{50, 45, 40, 30, 0, 0, 0, 0, 0, 0}));
}

// A save that fails keeps its entry as unsaved; the next save holds it,
// although it re-reads the files, which do not.
TEST_F(high_scores, an_entry_that_could_not_be_saved_goes_into_the_next_save) {
    start();
    write_files(falling, letters);
    high_score_table table = loaded();
    ASSERT_TRUE(fs::remove(path(scores_file)));
    // A folder under the scores file's name makes the save fail, while the names file stays
    // readable. Replacing it with the old scores further down removes the obstacle without
    // bringing in Ann's entry.
    ASSERT_TRUE(fs::create_directory(path(scores_file)));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save_new_entry(table, 500, "Ann"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has_unsaved_entries(table));
    fs::remove(path(scores_file));
    write_file(path(scores_file), word_bytes(falling));
    ASSERT_TRUE(save_new_entry(table, 95, "Bo"));
    EXPECT_FALSE(has_unsaved_entries(table));
    const std::vector<std::string> names = {"Ann", "A", "Bo", "B", "C", "D", "E", "F", "G", "H"};
    EXPECT_EQ(names_of(table), names);
    EXPECT_EQ(read_file(path(names_file)), bytes_of(names_file_text(names)));
    EXPECT_EQ(read_file(path(scores_file)), word_bytes({500, 100, 95, 90, 80, 70, 60, 50, 40, 30}));
}

// The last try when the program ends: announced, and the entry saved once
// the obstacle is gone; nothing is tried when every entry was saved.
TEST_F(high_scores, an_unsaved_entry_is_tried_once_more_before_the_end) {
    start();
    write_files(falling, letters);
    high_score_table table = loaded();
    testing::internal::CaptureStderr();
    // Nothing has failed yet, so this call must stay silent; the empty capture shows that not even
    // the announcement is printed.
    save_before_end(table);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(fs::remove(path(names_file)));
    ASSERT_TRUE(fs::create_directory(path(names_file)));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save_new_entry(table, 500, "Ann"));
    const std::string failed = testing::internal::GetCapturedStderr();
    EXPECT_NE(failed.find("zantik: top ten not saved: "), std::string::npos) << failed;
    fs::remove(path(names_file));
    testing::internal::CaptureStderr();
    save_before_end(table);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("saving the top ten before the end"), std::string::npos) << errors;
    EXPECT_NE(errors.find("top ten saved"), std::string::npos) << errors;
    // Read back from the files, not from the table in memory, so it shows that the last try really
    // wrote the entry.
    EXPECT_EQ(names_of(loaded())[0], "Ann");
    EXPECT_EQ(scores_of(loaded())[0], 500);
    EXPECT_FALSE(has_unsaved_entries(table));
}

// ---- a table shared through links --------------------------------------------------

// Two game folders whose top-ten files are links into one shared folder:
// the save lock is also taken where the files are, so that a copy in the
// other game folder waits for it.
TEST_F(high_scores, copies_sharing_a_table_through_links_lock_where_the_files_are) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links a user makes are a POSIX system's";
#else
    start();
    const std::string shared = make_scratch_folder();
    write_file(shared + "/topnames.top", bytes_of(names_file_text(letters)));
    write_file(shared + "/topscore.top", word_bytes(falling));
    fs::create_symlink(shared + "/topnames.top", path(names_file));
    fs::create_symlink(shared + "/topscore.top", path(scores_file));
    {
        const folder_lock lock = lock_file_pair(names_file, scores_file, 0);
        ASSERT_TRUE(lock) << last_file_error();
        // A separate open of the shared folder, so its flock competes with the one the save lock
        // should have taken there. The attempt does not wait, and its failure is the proof wanted.
        const int other = open(shared.c_str(), O_RDONLY | O_DIRECTORY);
        EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the shared folder was not locked";
        close(other);
    }
    other_copy_lock other(shared);
    // The game folder itself is free here, since the first lock ended with its block. The refusal
    // can only come from the shared folder, and the message has to name that one.
    const folder_lock lock = lock_file_pair(names_file, scores_file, 0);
    EXPECT_FALSE(lock) << "taken while another copy held the shared folder";
    EXPECT_NE(std::string(last_file_error()).find("cannot lock the folder " + shared),
              std::string::npos)
        << last_file_error();
#endif
}

// A names file is read no further than 4096 characters: a huge one (never
// written by the game) cannot hold the save lock for long. Its first name
// is kept; what lies beyond the limit gives nothing.
TEST_F(high_scores, a_huge_names_line_is_read_no_further_than_the_limit) {
    start();
    // The first line is 1048576 characters long, so SECOND lies far beyond the limit and must not
    // appear. The line's first 18 characters still make a name.
    const std::string huge = std::string(1 << 20, 'x') + "\r\nSECOND\r\n";
    write_file(path(names_file), bytes_of(huge));
    write_file(path(scores_file), word_bytes(falling));
    std::vector<std::string> names(10, "");
    names[0] = std::string(18, 'x');
    EXPECT_EQ(names_of(loaded()), names);
    // Within the limit, lines after a long one still count.
    write_file(path(names_file), bytes_of(std::string(4000, 'y') + "\r\nSECOND\r\n"));
    names[0] = std::string(18, 'y');
    names[1] = "SECOND";
    EXPECT_EQ(names_of(loaded()), names);
}

// A read-only scores file keeps its attribute: on Windows, where a replacing
// rename would drop it, the save is refused before anything changes; on
// POSIX systems the new file keeps the old one's mode.
TEST_F(high_scores, a_read_only_scores_file_stays_read_only) {
    start();
    write_files(falling, letters);
    const fs::path scores = path(scores_file);
    fs::permissions(scores,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    high_score_table table = loaded();
    testing::internal::CaptureStderr();
    const bool saved = save_new_entry(table, 500, "Ann");
    const std::string errors = testing::internal::GetCapturedStderr();
    const bool read_only =
        (fs::status(scores).permissions() & fs::perms::owner_write) == fs::perms::none;
    // The mode was noted just before, so write permission can be given back ahead of the checks,
    // and a failed one does not leave a read-only file behind.
    fs::permissions(scores, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(read_only) << "the save took away the read-only attribute";
#ifdef _WIN32
    EXPECT_FALSE(saved);
    EXPECT_NE(errors.find("cannot replace " + scores.string()), std::string::npos) << errors;
    EXPECT_EQ(read_file(path(scores_file)), word_bytes(falling));
    // The names file must be unchanged as well: a refusal that came after the names had been
    // replaced would leave the two files out of step.
    EXPECT_EQ(read_file(path(names_file)), bytes_of(names_file_text(letters)));
    EXPECT_EQ(folder_listing(folder),
              (std::vector<std::string>{"pxqstnd.pal", "topnames.top", "topscore.top"}));
#else
    // On POSIX systems replacing a file by a rename needs write permission on the folder, not on
    // the file, so the save goes through although the scores file is read-only.
    EXPECT_TRUE(saved) << errors;
    EXPECT_EQ(scores_of(loaded())[0], 500);
#endif
}
