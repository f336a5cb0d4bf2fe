// Tests of the congratulations and top-ten screens through whole runs of
// zantik-headless: their texts and shading, the echoed name, the End or
// Restart prompt, restarts that keep the table and the exit command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/platform/font.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using screen = std::vector<uint8_t>;

// The heading stand-in, 90 x 22 at (120, 30): colour 187 (the colour that
// is graded), with pixels of other colours; it reaches past the graded band
// to the right (x 201..209) and below (y 49..51).
int heading_colour(int i, int j) {
    // Colour 5 is tested first, so it wins where both conditions hold. At i 1, j 5 the sum is 11
    // and the pixel is 5; at i 1, j 7 the product is 7 and the pixel is 0; at i 1, j 0 neither
    // holds and it is 187.
    if ((i + 2 * j) % 11 == 0) {
        return 5;
    }
    return (i * j) % 13 == 7 ? 0 : 187;
}

// What one run leaves behind. The folder is kept so that a test can read the score files after the
// program has ended; status stays -1 until the run has been made.
struct run_result {
    int status = -1;
    std::string folder, shots;
    std::vector<std::string> log;
    screen shot(const std::string& name) const {
        screen pixels = read_shot_pixels(shots + "/" + name + ".png");
        // A wrong size is recorded as a failure without ending the test; the resize that follows
        // keeps every later index into the 320 x 200 pixels within bounds.
        EXPECT_EQ(pixels.size(), 320u * 200u) << "no shot " << name;
        pixels.resize(320 * 200);
        return pixels;
    }
    // Only whole lines count, so "mode 3" is not found in a longer line that begins the same way.
    int count(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
};

// Each call makes a new folder holding only the palette and the heading. A test that wants a table
// already there adds it with write_table before the run.
std::string game_folder() {
    const std::string folder = make_scratch_folder();
    write_file(folder + "/pxqstnd.pal", sample_palette_file());
    write_file(folder + "/ttop.pic", picture_file(90, 22, heading_colour));
    return folder;
}

// Runs the game once with the script as its key file. Keys, log and shots go into a folder of
// their own, so the game folder holds nothing that this helper added and its listing can be
// compared before and after.
run_result run_zantik(const std::string& folder, const std::string& script) {
    run_result result;
    result.folder = folder;
    result.shots = make_scratch_folder();
    const std::string keys = result.shots + "/keys.txt";
    const std::string log = result.shots + "/log.txt";
    write_file(keys, std::vector<uint8_t>(script.begin(), script.end()));
    result.status = run_process({ZANTIK_BINARY_DIR "/zantik-headless" ZANTIK_EXE, "--dir", folder,
                                 "--keys", keys, "--shots", result.shots, "--log", log});
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        result.log.push_back(line);
    }
    return result;
}

// The keys that take a first game past its intro. Scripts put them at the start only, since a game
// begun by a restart has no intro.
const std::string intro = "<space><space>";
// One stone dropped, then game over: a score above 0.
const std::string short_game = "2t<space>";

// Reads the scores as signed 16-bit numbers, low byte first. The cast to int16_t restores the
// sign: bytes 249 and 255 make 65529, which becomes -7. A single byte left over at the end is
// ignored.
std::vector<int> scores_in(const std::string& folder) {
    const std::vector<uint8_t> bytes = read_file(folder + "/topscore.top");
    std::vector<int> scores;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        scores.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return scores;
}

// Writes both files in the form the game stores them; scores and names must hold at least ten
// entries each. A score of 266 becomes the bytes 10 and 1, and each name ends in a carriage return
// and a line feed.
void write_table(const std::string& folder, const std::vector<int>& scores,
                 const std::vector<std::string>& names) {
    std::string text;
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 10; ++k) {
        text += names[k] + "\r\n";
        bytes.push_back(static_cast<uint8_t>(scores[k] & 255));
        bytes.push_back(static_cast<uint8_t>((scores[k] >> 8) & 255));
    }
    write_file(folder + "/topnames.top", std::vector<uint8_t>(text.begin(), text.end()));
    write_file(folder + "/topscore.top", bytes);
}

// The score of the short game, learnt from a first run.
int short_game_score() {
    // The static makes one run serve all the tests in this process. With no table there
    // beforehand, the entry of that game is expected in first place, hence scores[0]; 0 stands for
    // a run that stored nothing. Tests that use the value rely on the same keys giving the same
    // score again.
    static int score = [] {
        const run_result run = run_zantik(game_folder(), intro + short_game + "Probe<enter>e");
        const std::vector<int> scores = scores_in(run.folder);
        return scores.empty() ? 0 : scores[0];
    }();
    return score;
}

// One colour for each of the eight pixel rows of a glyph, from top to bottom: a first of 47 gives
// 47, 49 and so on to 61.
void colours_from(int first, int (&colours)[8]) {
    for (int l = 0; l < 8; ++l) {
        colours[l] = first + 2 * l;
    }
}

// ---- a model of the screens --------------------------------------------------------------

void paint_border(screen& pixels, int base) {
    // Seven rings, one pixel wide, from the edge inwards, each 2 above the ring outside it: base
    // 150 gives 150 at the edge and 162 at ring 6. Starting at s and ending at 319 - s or 199 - s
    // keeps a ring from painting over the ones outside it.
    for (int s = 0; s <= 6; ++s) {
        for (int x = s; x <= 319 - s; ++x) {
            pixels[s * 320 + x] = pixels[(199 - s) * 320 + x] = static_cast<uint8_t>(base + 2 * s);
        }
        for (int y = s; y <= 199 - s; ++y) {
            pixels[y * 320 + s] = pixels[y * 320 + 319 - s] = static_cast<uint8_t>(base + 2 * s);
        }
    }
}

// Rows and columns count character cells of 8 x 8 pixels from 1, so row 10, column 8 starts at x
// 56, y 72. Nothing is clipped: the text must end by column 40 or it runs on into other pixel
// rows.
void paint_text(screen& pixels, int row, int column, const std::string& text,
                const int (&colours)[8]) {
    for (size_t k = 0; k < text.size(); ++k) {
        const uint8_t* rows = glyph_rows(static_cast<unsigned char>(text[k]));
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                const int x = 8 * (column - 1 + static_cast<int>(k)) + i;
                // The highest bit of a glyph row is its leftmost pixel. Clear bits are painted 0
                // instead of being skipped, so a cell replaces whatever was under it.
                pixels[(8 * (row - 1) + j) * 320 + x] =
                    (rows[j] & (0x80 >> i)) != 0 ? static_cast<uint8_t>(colours[j]) : 0;
            }
        }
    }
}

// Builds the whole expected screen, so that a comparison also catches pixels that should not be
// there. Both vectors need ten entries, best first.
screen top_ten_model(const std::vector<int>& scores, const std::vector<std::string>& names) {
    screen pixels(320 * 200, 0);
    paint_border(pixels, 150);
    for (int i = 0; i < 90; ++i) {
        for (int j = 0; j < 22; ++j) {
            const int x = 120 + i;
            const int y = 30 + j;
            int c = heading_colour(i, j);
            // Only colour 187 is graded, so the pixels of 5 and 0 inside the band stay as they
            // are. At y 40 a pixel of 187 becomes 177; at y 49 or x 201 it stays 187.
            if (c == 187 && x <= 200 && y <= 48) {
                c = 169 + (48 - y);
            }
            pixels[y * 320 + x] = static_cast<uint8_t>(c);
        }
    }
    int row_colours[8];
    colours_from(47, row_colours);
    for (int s = 0; s <= 9; ++s) {
        const std::string place = std::to_string(s + 1) + ". " + std::to_string(scores[s]);
        // Place 10 has one digit more and starts one column earlier, which keeps the dots in line.
        // Places 1 to 10 take the text rows 10 to 19.
        paint_text(pixels, s + 10, s == 9 ? 7 : 8, place, row_colours);
        paint_text(pixels, s + 10, 18, names[s], row_colours);
    }
    int prompt_colours[8];
    colours_from(194, prompt_colours);
    paint_text(pixels, 22, 7, "[E]nd or [R]estart ?", prompt_colours);
    return pixels;
}

}  // namespace

// ---- the congratulations screen --------------------------------------------------------------

TEST(congratulations, texts_are_shaded_row_by_row_and_the_place_is_shown) {
    // The place is forced by the table written beforehand, so the score of the short game has to
    // be known first. It must be above 0, or the ranking would not be the one these cases expect.
    const int score = short_game_score();
    ASSERT_GT(score, 0);
    struct place_case {
        int place;
        const char* number;
    };
    const place_case cases[] = {{0, "number 1!"}, {3, "number 4!"}, {9, "number 10!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string folder = game_folder();
        // Entries above the place beat the score or equal it; those below
        // are lower.
        std::vector<int> scores;
        // For place 3 and a score S the table is S+100, S+99, S, S-4, S-5 and on down to S-10. The
        // entry equal to S checks that a newcomer goes below a score it only ties with, which
        // makes it number 4.
        for (int k = 0; k < 10; ++k) {
            scores.push_back(k < c.place ? (k == c.place - 1 ? score : score + 100 - k)
                                         : score - 1 - k);
        }
        write_table(folder, scores, std::vector<std::string>(10, "Old"));
        const run_result run = run_zantik(
            folder, intro + short_game + "<shot congrats>Alice<shot typed><enter><shot top>e");
        ASSERT_EQ(run.status, 0);
        const screen shot = run.shot("congrats");
        // The expected screen starts black and gains each text as it is checked. The single texts
        // give a readable message when one is wrong; the comparison of the whole screen then finds
        // anything extra.
        screen expected(320 * 200, 0);
        paint_border(expected, 192);
        int colours[8];
        colours_from(110, colours);
        const char* rows[] = {"CONGRATULATIONS!",
                              "You are one of the top ten",
                              "BLOKAR-players in this game!",
                              "To be more precise you are",
                              c.number,
                              nullptr,
                              "Please enter your name:"};
        // The texts start in row 4. The null entry leaves row 9 blank, which puts the request for
        // the name in row 10 and the echo in row 11.
        for (int r = 0; r < 7; ++r) {
            if (rows[r] != nullptr) {
                EXPECT_EQ(shaded_text_mismatch(shot, 4 + r, 7, rows[r], colours), "");
                paint_text(expected, 4 + r, 7, rows[r], colours);
            }
        }
        EXPECT_EQ(first_difference(shot, expected), "") << "nothing else on the screen";

        // The name is echoed from row 11, column 7, in the text colour.
        const int echo[8] = {124, 124, 124, 124, 124, 124, 124, 124};
        const screen typed = run.shot("typed");
        EXPECT_EQ(shaded_text_mismatch(typed, 11, 7, "Alice", echo), "");
        // Adding the name to the same expected screen demands that typing changes nothing else, so
        // a cursor left visible would fail here too.
        paint_text(expected, 11, 7, "Alice", echo);
        EXPECT_EQ(first_difference(typed, expected), "");

        // The new score goes in at its place and the last entry drops out, so the table keeps ten.
        std::vector<int> stored = scores;
        stored.insert(stored.begin() + c.place, score);
        stored.pop_back();
        EXPECT_EQ(scores_in(folder), stored);
    }
}

// The name entry reads into 20 bytes: of 25 characters typed, 19 are taken
// and echoed, the rest neither; the table keeps the first 18.
TEST(congratulations, a_long_name_shows_19_characters_and_keeps_18) {
    const std::string folder = game_folder();
    const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const run_result run = run_zantik(
        folder, intro + short_game + "<shot congrats>" + typed + "<shot typed><enter><shot top>e");
    ASSERT_EQ(run.status, 0);
    // The shot taken before typing is the base, so this test depends only on what the typing adds.
    screen expected = run.shot("congrats");
    const int echo[8] = {124, 124, 124, 124, 124, 124, 124, 124};
    // Of the letters A to Y, S is the last one echoed and R the last one stored.
    paint_text(expected, 11, 7, typed.substr(0, 19), echo);
    EXPECT_EQ(first_difference(run.shot("typed"), expected), "");
    const std::vector<uint8_t> names = read_file(folder + "/topnames.top");
    const std::string first_line(names.begin(), std::find(names.begin(), names.end(), '\n') + 1);
    EXPECT_EQ(first_line, typed.substr(0, 18) + "\r\n");
}

// ---- the top-ten screen ----------------------------------------------------------------------

TEST(top_ten, the_table_is_shown_with_its_places_scores_names_and_prompt) {
    // The table holds both ends of the signed 16-bit range, a score that needs both of its bytes,
    // negative scores, an empty name and a name of the full 18 characters.
    const std::string folder = game_folder();
    write_table(
        folder, {32767, 9999, 1234, 266, 100, 10, 0, -7, -32768, -32768},
        {"ABCDEFGHIJKLMNOPQR", "Bob", "", "Dee Dee", "e", "F.", "[G]", "h h h", "Ivy", "Jay"});
    // A game of 0 points goes below the 0 already there.
    const run_result run = run_zantik(folder, intro + "t<space>Zed<enter><shot top>e");
    ASSERT_EQ(run.status, 0);
    // Zed enters at place 8, below the 0 that was there first, and pushes out Jay; Ivy moves to
    // last place with the other -32768.
    const std::vector<int> scores = {32767, 9999, 1234, 266, 100, 10, 0, 0, -7, -32768};
    const std::vector<std::string> names = {
        "ABCDEFGHIJKLMNOPQR", "Bob", "", "Dee Dee", "e", "F.", "[G]", "Zed", "h h h", "Ivy"};
    const screen shot = run.shot("top");
    EXPECT_EQ(first_difference(shot, top_ten_model(scores, names)), "");

    int row_colours[8];
    colours_from(47, row_colours);
    // These rows are spelt out by hand, so the places, columns and number formats are also checked
    // without the arithmetic of top_ten_model.
    EXPECT_EQ(shaded_text_mismatch(shot, 10, 8, "1. 32767", row_colours), "");
    EXPECT_EQ(shaded_text_mismatch(shot, 17, 18, "Zed", row_colours), "");
    EXPECT_EQ(shaded_text_mismatch(shot, 18, 8, "9. -7", row_colours), "");
    EXPECT_EQ(shaded_text_mismatch(shot, 19, 7, "10. -32768", row_colours), "");
    EXPECT_EQ(shaded_text_mismatch(shot, 13, 18, "Dee Dee", row_colours), "");
    // The dot after the place number stands in column 9 on every row.
    for (int row = 10; row <= 19; ++row) {
        EXPECT_EQ(shaded_text_mismatch(shot, row, 9, ".", row_colours), "") << "row " << row;
    }
    int prompt_colours[8];
    colours_from(194, prompt_colours);
    EXPECT_EQ(shaded_text_mismatch(shot, 22, 7, "[E]nd or [R]estart ?", prompt_colours), "");
    // The heading: colour 187 graded from 169 at y 48 up to 187 at y 30.
    for (int y = 30; y <= 48; ++y) {
        // Column 121 is i 1 of the heading. It crosses all three colours: 5 at y 35 and 46, 0 at y
        // 37 and the graded 187 elsewhere, so it shows both what is shaded and what is left alone.
        EXPECT_EQ(shot[y * 320 + 121],
                  heading_colour(1, y - 30) == 187 ? 169 + (48 - y) : heading_colour(1, y - 30))
            << "y " << y;
    }
    EXPECT_EQ(scores_in(folder), scores);
}

TEST(top_ten, the_prompt_answers_only_to_lower_case_e_and_r) {
    struct prompt_case {
        const char* keys;
        int status;      // 3: still waiting when the keys ran out
        int games;       // times the 320 x 200 mode was set
        bool text_mode;  // ended in the text display
    };
    const prompt_case cases[] = {
        {"ER", 3, 1, false},
        {"ERx<enter><space>q<esc><up>", 3, 1, false},
        {"ERe", 0, 1, true},
        {"E<byte 229>Rr", 3, 2, false},  // restart: the second game's intro is skipped
        {"re", 3, 2, false},             // "e" is a key of the second game
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // The game ends with 0 points and no table files, so it only ties with the empty places
        // and is not ranked. No name is asked for, and the keys of the case go straight to the
        // prompt.
        const run_result run = run_zantik(game_folder(), intro + "t<space>" + c.keys);
        EXPECT_EQ(run.status, c.status);
        // A restart sets the graphics mode again, so this count tells a restart from a key that
        // was ignored.
        EXPECT_EQ(run.count("mode 19"), c.games);
        EXPECT_EQ(run.count("mode 3"), c.text_mode ? 1 : 0);
    }
}

TEST(top_ten, keys_e_and_r_pressed_in_play_do_not_answer_the_prompt) {
    // Were the keys from play kept for the prompt, an e would end the run with status 0 and a
    // "mode 3" line, and an r would add a second "mode 19". The three checks rule out both.
    const run_result run = run_zantik(game_folder(), intro + "erererert<space>");
    EXPECT_EQ(run.status, 3) << "the prompt did not wait";
    EXPECT_EQ(run.count("mode 3"), 0);
    EXPECT_EQ(run.count("mode 19"), 1);
}

// ---- restarts ----------------------------------------------------------------------------------

TEST(top_ten, a_restart_skips_the_intro_and_the_next_top_ten_shows_the_first_entry) {
    const int score = short_game_score();
    const std::string folder = game_folder();
    const run_result run = run_zantik(folder, intro + short_game + "Alice<enter>r<shot game2>" +
                                                  short_game + "Bob<enter><shot top2>e");
    ASSERT_EQ(run.status, 0);
    // The second game begins on the game screen (border 65), not the intro.
    const screen game2 = run.shot("game2");
    // The corner lies on the outermost ring, and (6, 6) on the innermost: 65 + 2 * 6 = 77.
    EXPECT_EQ(game2[0], 65);
    EXPECT_EQ(game2[6 * 320 + 6], 77);
    // Both entries, in the order of their scores; an equal score stays
    // below the entry that had it first.
    const std::vector<int> stored = scores_in(folder);
    ASSERT_EQ(stored.size(), 10u);
    // The second game need not score the same as the first, so its score is taken from the file:
    // whichever of the first two entries is not Alice's. If the first game made 12 and the file
    // starts 20, 12, Bob's 20 leads. If both are equal, alice_first is true and Alice stays on
    // top.
    const int second_score = stored[0] == score ? stored[1] : stored[0];
    ASSERT_GT(second_score, 0);
    const bool alice_first = score >= second_score;
    std::vector<int> scores(10, 0);
    scores[0] = alice_first ? score : second_score;
    scores[1] = alice_first ? second_score : score;
    std::vector<std::string> names(10);
    names[0] = alice_first ? "Alice" : "Bob";
    names[1] = alice_first ? "Bob" : "Alice";
    EXPECT_EQ(first_difference(run.shot("top2"), top_ten_model(scores, names)), "");
    EXPECT_EQ(stored, scores);
    // Unused places are stored as empty lines, not left out.
    const std::vector<uint8_t> name_bytes = read_file(folder + "/topnames.top");
    EXPECT_EQ(std::string(name_bytes.begin(), name_bytes.end()),
              names[0] + "\r\n" + names[1] + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST(top_ten, a_restart_keeps_the_table_in_memory_when_the_files_could_not_be_saved) {
    const int score = short_game_score();
    const std::string folder = game_folder();
    // Folders in place of both files: nothing loads and nothing saves.
    ASSERT_TRUE(std::filesystem::create_directory(folder + "/topnames.top"));
    ASSERT_TRUE(std::filesystem::create_directory(folder + "/topscore.top"));
    // The second game scores 0 and asks for no name, so its top-ten screen shows the table as it
    // stood after the restart. With both files blocked, Alice's entry can only have come from
    // memory.
    const run_result run =
        run_zantik(folder, intro + short_game + "Alice<enter>rt<space><shot top2>e");
    ASSERT_EQ(run.status, 0);
    std::vector<int> scores(10, 0);
    scores[0] = score;
    std::vector<std::string> names(10);
    names[0] = "Alice";
    EXPECT_EQ(first_difference(run.shot("top2"), top_ten_model(scores, names)), "");
}

// ---- the exit command ---------------------------------------------------------------------------

TEST(top_ten, x_during_play_ranks_nothing_and_writes_no_file) {
    // Leaving at once and leaving after some moves are each tried with and without a table, since
    // the program could wrongly create files in one case and rewrite them in the other.
    for (bool with_files : {false, true}) {
        for (const char* play : {"X", "2222X"}) {
            SCOPED_TRACE(std::string(play) + (with_files ? ", files there" : ", no files"));
            const std::string folder = game_folder();
            if (with_files) {
                write_table(folder, {5, 4, 3, 2, 1, 0, 0, 0, 0, 0},
                            std::vector<std::string>(10, "O"));
            }
            // Names and contents are both recorded, so a file added, removed or changed by a
            // single byte makes the comparison fail.
            std::vector<std::pair<std::string, std::vector<uint8_t>>> before;
            for (const auto& name : folder_listing(folder)) {
                before.emplace_back(name, read_file(folder + "/" + name));
            }
            const run_result run = run_zantik(folder, intro + play);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.count("mode 3"), 1);
            std::vector<std::pair<std::string, std::vector<uint8_t>>> after;
            for (const auto& name : folder_listing(folder)) {
                after.emplace_back(name, read_file(folder + "/" + name));
            }
            EXPECT_EQ(after, before);
        }
    }
}
