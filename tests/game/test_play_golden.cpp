// A whole scripted game through zantik-headless: stones moved, turned and
// dropped so that two lines are cleared with BEEP on, the well and the
// panel checked in the shots, and the run repeated byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/platform/font.h"
#include "test_support.h"

namespace {

// With --start-time 13415 the stones come in the order straight, straight,
// block, straight, straight, block, then stone 1.
const char game_script[] =
    "<space><space>"  // the two intro pages
    "b"               // BEEP on
    "4442"            // straight stone to columns 2..5, dropped into row 21
    "62"              // straight stone to columns 6..9
    "566662"          // block turned (onto itself), to columns 10..11: row 21 full
    "<shot first_clear>"
    "554442"  // straight stone turned twice (matrix row 2), columns 2..5
    "62"      // straight stone to columns 6..9: row 21 full again
    "2"       // block dropped at its entry columns 6..7
    "<shot end>"
    "X";

// Every key byte of the script in order, and the bell after each drop that
// completes a row.
const char game_log[] =
    "mode 19\nkey 32\nkey 32\nkey 98\n"
    "key 52\nkey 52\nkey 52\nkey 50\n"
    "key 54\nkey 50\n"
    "key 53\nkey 54\nkey 54\nkey 54\nkey 54\nkey 50\nbell\n"
    "key 53\nkey 53\nkey 52\nkey 52\nkey 52\nkey 50\n"
    "key 54\nkey 50\nbell\n"
    "key 50\n"
    "key 88\nmode 3\nend 0\n";

// The playing area of a shot, rows 0 to 21 and columns 2 to 11: '.' free,
// 'I' straight stone (base 62), 'O' block (125), 'S' stone 1 (188).
// Each shot is taken at the first poll of the next stone, which is drawn
// at its entry.
const std::vector<std::string> first_clear_well = {
    "..........", "...IIII...", "..........", "..........", "..........", "..........",
    "..........", "..........", "..........", "..........", "..........", "..........",
    "..........", "..........", "..........", "..........", "..........", "..........",
    "..........", "..........", "..........", "........OO",
};
const std::vector<std::string> end_well = {
    "..........", "....SS....", "...SS.....", "..........", "..........", "..........",
    "..........", "..........", "..........", "..........", "..........", "..........",
    "..........", "..........", "..........", "..........", "..........", "..........",
    "..........", "..........", "....OO....", "....OO....",
};

int base_of(char c) {
    return c == 'I' ? 62 : c == 'O' ? 125 : c == 'S' ? 188 : -1;
}

// Empty when every cell of the shot's well shows the square of its letter
// (rings base + 6, + 9, + 12, + 15 from the outside in) or only colour 0.
std::string well_mismatch(const std::vector<uint8_t>& pixels,
                          const std::vector<std::string>& well) {
    for (int row = 0; row <= 21; ++row) {
        for (int column = 2; column <= 11; ++column) {
            const int base = base_of(well[row][column - 2]);
            for (int dy = 0; dy < 8; ++dy) {
                for (int dx = 0; dx < 10; ++dx) {
                    const int wanted = base < 0 ? 0 : ring_colour(base, dx, dy);
                    const int x = 10 * column + 72 + dx;
                    const int y = 8 * row + 12 + dy;
                    if (pixels[y * 320 + x] != wanted) {
                        return "cell (" + std::to_string(column) + ", " + std::to_string(row) +
                               ") pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                               ") is " + std::to_string(pixels[y * 320 + x]) + ", not " +
                               std::to_string(wanted);
                    }
                }
            }
        }
    }
    return "";
}

// Empty when the panel figure at text (row, 34) reads text: its letter
// pixels in 166 and no other pixel of its cells in 166.
std::string figure_mismatch(const std::vector<uint8_t>& pixels, int row, const std::string& text) {
    for (size_t k = 0; k < text.size(); ++k) {
        const uint8_t* glyph = glyph_rows(static_cast<unsigned char>(text[k]));
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                const int x = 8 * (33 + static_cast<int>(k)) + i;
                const int y = 8 * (row - 1) + j;
                const bool letter = (glyph[j] & (0x80 >> i)) != 0;
                if ((pixels[y * 320 + x] == 166) != letter) {
                    return text + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") is " + std::to_string(pixels[y * 320 + x]);
                }
            }
        }
    }
    return "";
}

struct run_result {
    int status;
    std::string folder;
};

run_result run_scripted_game() {
    const std::string folder = make_scratch_folder();
    copy_game_art(folder);
    const std::string script = folder + "/keys.txt";
    write_file(script, std::vector<uint8_t>(game_script, game_script + sizeof game_script - 1));
    return {run_process({ZANTIK_BINARY_DIR "/zantik-headless" ZANTIK_EXE, "--dir", folder, "--keys",
                         script, "--start-time", "13415", "--shots", folder, "--log",
                         folder + "/log.txt"}),
            folder};
}

std::string text_of(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(play_golden, scripted_game_clears_two_lines_with_bells) {
    const run_result run = run_scripted_game();
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(text_of(read_file(run.folder + "/log.txt")), game_log);

    const auto first = read_shot_pixels(run.folder + "/first_clear.png");
    ASSERT_EQ(first.size(), 320u * 200u);
    EXPECT_EQ(well_mismatch(first, first_clear_well), "");
    EXPECT_EQ(figure_mismatch(first, 4, "122"), "");  // 23 + 23 + 19 + 3 + 54
    EXPECT_EQ(figure_mismatch(first, 6, "1"), "");
    EXPECT_EQ(figure_mismatch(first, 8, "1"), "");

    const auto end = read_shot_pixels(run.folder + "/end.png");
    ASSERT_EQ(end.size(), 320u * 200u);
    EXPECT_EQ(well_mismatch(end, end_well), "");
    EXPECT_EQ(figure_mismatch(end, 4, "243"), "");  // + 22 + 77 + 22
    EXPECT_EQ(figure_mismatch(end, 6, "2"), "");
    EXPECT_EQ(figure_mismatch(end, 8, "1"), "");
    // The BEEP light (slot 3) is on: its box holds on colours and no off colours.
    int on = 0;
    for (int y = 175; y <= 195; ++y) {
        for (int x = 278; x <= 298; ++x) {
            const int p = end[y * 320 + x];
            EXPECT_TRUE(p != 88 && p != 86 && p != 84) << "pixel (" << x << ", " << y << ")";
            on += p == 100 || p == 95 || p == 92 ? 1 : 0;
        }
    }
    EXPECT_GT(on, 0);
    // The game has no top-ten files to write when it is left with "X".
    EXPECT_FALSE(file_exists(run.folder + "/topscore.top"));
    EXPECT_FALSE(file_exists(run.folder + "/topnames.top"));
}

TEST(play_golden, the_same_script_gives_the_same_shots_and_log) {
    const run_result a = run_scripted_game();
    const run_result b = run_scripted_game();
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    for (const char* name : {"log.txt", "first_clear.png", "end.png", "final.png"}) {
        const auto bytes = read_file(a.folder + "/" + name);
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes, read_file(b.folder + "/" + name)) << name;
    }
}

namespace {

// Counts, in an option light's box of a shot, the pixels of its on
// colours (100, 95, 92) and of its off colours (88, 86, 84).
struct light_colours {
    int on = 0;
    int off = 0;
};

light_colours light_in(const std::vector<uint8_t>& pixels, int slot) {
    light_colours counts;
    const int x1 = 218 + 30 * (slot - 1);
    for (int y = 175; y <= 195; ++y) {
        for (int x = x1; x <= x1 + 20; ++x) {
            const int p = pixels[y * 320 + x];
            counts.on += p == 100 || p == 95 || p == 92 ? 1 : 0;
            counts.off += p == 88 || p == 86 || p == 84 ? 1 : 0;
        }
    }
    return counts;
}

}  // namespace

// A game with every option switched, ended by "t" with no points (no top-ten
// place), then Restart: the next game starts without the intro, with NEXT
// on, BEEP off and the new stones out of play.
TEST(play_golden, a_restart_skips_the_intro_and_resets_the_options) {
    headless_options options;
    options.dir = make_scratch_folder();
    copy_game_art(options.dir);
    options.shots_dir = options.dir;
    options.script = script_of("<space><space>bsn<shot switched>t<space>r<shot restarted>X");
    ASSERT_EQ(run_headless_game(options), 0);

    const auto switched = read_shot_pixels(options.dir + "/switched.png");
    const auto restarted = read_shot_pixels(options.dir + "/restarted.png");
    ASSERT_EQ(switched.size(), 320u * 200u);
    ASSERT_EQ(restarted.size(), 320u * 200u);
    // Slot 1 new stones, 2 NEXT, 3 BEEP: on, off, on in the first game ...
    const bool first_game[] = {true, false, true};
    // ... off, on, off at the start of the second.
    const bool second_game[] = {false, true, false};
    for (int slot = 1; slot <= 3; ++slot) {
        const light_colours a = light_in(switched, slot);
        const light_colours b = light_in(restarted, slot);
        EXPECT_EQ(a.on > 0 && a.off == 0, first_game[slot - 1]) << "slot " << slot;
        EXPECT_EQ(a.off > 0 && a.on == 0, !first_game[slot - 1]) << "slot " << slot;
        EXPECT_EQ(b.on > 0 && b.off == 0, second_game[slot - 1]) << "slot " << slot;
        EXPECT_EQ(b.off > 0 && b.on == 0, !second_game[slot - 1]) << "slot " << slot;
    }
    // Two games, each in the 320 x 200 mode; no top-ten files for 0 points.
    const auto& log = headless_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "mode 19"), 2);
    EXPECT_EQ(log.back(), "end 0");
    EXPECT_FALSE(file_exists(options.dir + "/topscore.top"));
}
