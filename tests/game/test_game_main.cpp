// A new game starts from nothing: every field of the game's record at its
// starting value after start_new_game, whatever the last game left; and
// through the whole program, a restarted game counts its own lines towards
// the next level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "display/backend.h"
#include "display/platform/font.h"
#include "display/platform/machine.h"
#include "display/services.h"
#include "game/game_main.h"
#include "game/game_state.h"
#include "game/well.h"
#include "test_support.h"

namespace {

// The well every game starts from: walls in columns 0, 1, 12, 13, the
// floor in row 22.
well_cells starting_well() {
    well_cells well{};
    for (int x = 0; x < well_columns; ++x) {
        for (int y = 0; y < well_rows; ++y) {
            well[x][y] = (x < 2 || x > 11 || y == 22) ? 1 : 0;
        }
    }
    return well;
}

stone_matrix some_matrix() {
    stone_matrix m{};
    m[1] = {1, 1, 1, 0};
    m[2] = {0, 1, 0, 0};
    return m;
}

struct field_case {
    const char* field;
    void (*spoil)(game_state& game);            // as a last game may leave it
    bool (*as_wanted)(const game_state& game);  // after start_new_game
};

// One row per field of game_state. The stone tables, the top ten and
// whether the intro was shown last the whole run: they are kept.
const field_case fields[] = {
    {"well", [](game_state& g) { g.well[5][20] = g.well[7][3] = 1; },
     [](const game_state& g) { return g.well == starting_well(); }},
    {"stone_shapes", [](game_state& g) { g.stone_shapes[3][0][0] = 9; },
     [](const game_state& g) { return g.stone_shapes[3][0][0] == 9; }},
    {"stone_colours", [](game_state& g) { g.stone_colours[4] = 77; },
     [](const game_state& g) { return g.stone_colours[4] == 77; }},
    {"current_index", [](game_state& g) { g.current_index = 12; },
     [](const game_state& g) { return g.current_index == 0; }},
    {"current_matrix", [](game_state& g) { g.current_matrix = some_matrix(); },
     [](const game_state& g) { return g.current_matrix == stone_matrix{}; }},
    {"next_index", [](game_state& g) { g.next_index = 6; },
     [](const game_state& g) { return g.next_index == 0; }},
    {"stone_x", [](game_state& g) { g.stone_x = 9; },
     [](const game_state& g) { return g.stone_x == 0; }},
    {"stone_y", [](game_state& g) { g.stone_y = 17; },
     [](const game_state& g) { return g.stone_y == 0; }},
    {"score", [](game_state& g) { g.score = 4321; },
     [](const game_state& g) { return g.score == 0; }},
    {"lines", [](game_state& g) { g.lines = 57; },
     [](const game_state& g) { return g.lines == 0; }},
    {"level", [](game_state& g) { g.level = 6; }, [](const game_state& g) { return g.level == 1; }},
    {"level_lines", [](game_state& g) { g.level_lines = 7; },
     [](const game_state& g) { return g.level_lines == 0; }},
    {"fall_delay", [](game_state& g) { g.fall_delay = 123456; },
     [](const game_state& g) { return g.fall_delay == 0; }},
    {"next_shown", [](game_state& g) { g.next_shown = -1; },
     [](const game_state& g) { return g.next_shown == 1; }},
    {"beep_on", [](game_state& g) { g.beep_on = 1; },
     [](const game_state& g) { return g.beep_on == -1; }},
    {"new_stones_on", [](game_state& g) { g.new_stones_on = 1; },
     [](const game_state& g) { return g.new_stones_on == -1; }},
    {"stone_choices", [](game_state& g) { g.stone_choices = 14; },
     [](const game_state& g) { return g.stone_choices == 7; }},
    {"intro_shown", [](game_state& g) { g.intro_shown = 1; },
     [](const game_state& g) { return g.intro_shown == 1; }},
    {"last_key", [](game_state& g) { g.last_key = 'p'; },
     [](const game_state& g) { return g.last_key == 0; }},
    {"high_scores", [](game_state& g) { g.high_scores[2].score = 999; },
     [](const game_state& g) { return g.high_scores[2].score == 999; }},
};

}  // namespace

TEST(start_new_game, every_field_starts_from_nothing_but_what_lasts_the_run) {
    // A field added to game_state needs a row above: the fields listed
    // there, in order and aligned, take 1404 bytes (the well 644, the stone
    // shapes 448, their colours 28, the stone's matrix 32, eight 16-bit
    // figures 16, fall_delay 4, five 16-bit options 10, last_key 1 and a
    // byte of padding, the top ten 240: ten entries of a score, a name, an
    // origin and a byte of padding).
    static_assert(sizeof(game_state) == 1424, "a field of game_state has no row in the table");
    game_state game;
    for (const auto& f : fields) {
        f.spoil(game);
    }
    start_new_game(game);
    for (const auto& f : fields) {
        EXPECT_TRUE(f.as_wanted(game)) << f.field;
    }
}

// ---- the whole program: a restarted game counts its own lines --------------------------

namespace {

bool cell_drawn(const std::vector<uint8_t>& screen, int x, int y) {
    return screen[(8 * y + 12 + 4) * 320 + 10 * x + 72 + 5] != 0;
}

// The digit the level figure shows (text row 8, column 34): the pixels of
// its glyph in the figure colour 166 and no other pixel of the cell in it;
// -1 when no digit is shown so.
int shown_level(const std::vector<uint8_t>& screen) {
    for (int digit = 1; digit <= 9; ++digit) {
        const uint8_t* rows = glyph_rows(static_cast<unsigned char>('0' + digit));
        bool same = true;
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                const bool ink = (rows[j] & (0x80 >> i)) != 0;
                same = same && (screen[(56 + j) * 320 + 264 + i] == 166) == ink;
            }
        }
        if (same) {
            return digit;
        }
    }
    return -1;
}

int full_rows(const well_cells& well) {
    int rows = 0;
    for (int y = 0; y <= 21; ++y) {
        int count = 0;
        for (int x = 2; x <= 11; ++x) {
            count += well[x][y];
        }
        rows += count == 10 ? 1 : 0;
    }
    return rows;
}

// Fewer holes, a lower and flatter stack, more full rows.
int rating_of(const well_cells& well) {
    int rating = 60 * full_rows(well);
    int previous = -1;
    for (int x = 2; x <= 11; ++x) {
        int height = 0;
        for (int y = 0; y <= 21; ++y) {
            if (well[x][y] == 1) {
                height = height > 0 ? height : 22 - y;
            } else if (height > 0) {
                rating -= 30;
            }
        }
        rating -= 2 * height + (previous >= 0 ? 2 * std::abs(height - previous) : 0);
        previous = height;
    }
    return rating;
}

struct placement {
    std::string keys;  // turns, moves, the drop
    int lines = 0;     // rows it fills
};

// Where the stone that entered at (5, 0) rates best, and the keys that put
// it there.
placement best_placement(const well_cells& well, stone_matrix matrix) {
    placement best;
    int best_rating = 0;
    for (int turns = 0; turns < 4; ++turns) {
        if (turns > 0) {
            stone_matrix turned{};
            rotate_stone(matrix, turned);
            if (stone_collides(5, 0, turned, well) == 1) {
                break;
            }
            matrix = turned;
        }
        for (const int step : {-1, 1}) {
            for (int x = 5; stone_collides(x, 0, matrix, well) == 0; x += step) {
                int y = 0;
                while (stone_collides(x, y + 1, matrix, well) == 0) {
                    ++y;
                }
                well_cells after = well;
                lock_stone(x, y, matrix, after);
                const int rating = rating_of(after);
                if (best.keys.empty() || rating > best_rating) {
                    best_rating = rating;
                    best.keys = std::string(turns, '5') +
                                std::string(std::abs(x - 5), x < 5 ? '4' : '6') + "2";
                    best.lines = full_rows(after);
                }
            }
        }
    }
    return best;
}

// Plays through the whole program from the poll observer: at the first
// poll of every stone it reads the well and the entering stone from the
// screen and feeds the keys that place it. The first game ends by "t"
// after 7 lines, its score is entered, Restart; the second game plays on
// past its 12th line and leaves by "X".
struct restart_play {
    int game = 1;
    int lines = 0;  // this game's lines
    int first_game_lines = 0;
    int fed = 0;    // key bytes put into the script
    int taken = 0;  // key bytes the game took
    bool done = false;
    std::string fault;
    std::vector<std::pair<int, int>> second_game;  // lines, level shown, at each stone
};

void feed(restart_play& play, const std::string& script, int bytes) {
    add_script_keys(script);
    play.fed += bytes;
}

void on_stone(restart_play& play) {
    const std::vector<uint8_t> screen = screen_pixels();
    well_cells well = starting_well();
    stone_matrix entering{};
    for (int x = 2; x <= 11; ++x) {
        for (int y = 0; y <= 21; ++y) {
            if (!cell_drawn(screen, x, y)) {
                continue;
            }
            if (x >= 5 && x <= 8 && y <= 3) {
                entering[y][x - 5] = 1;
            } else if (y <= 3) {
                play.fault = "the stack reached the top rows";
            } else {
                well[x][y] = 1;
            }
        }
    }
    const int level = shown_level(screen);
    const int wanted = play.game == 2 && play.lines >= 10 ? 2 : 1;
    if (level != wanted) {
        play.fault = "game " + std::to_string(play.game) + " after " + std::to_string(play.lines) +
                     " lines shows level " + std::to_string(level) + ", not " +
                     std::to_string(wanted);
    }
    if (play.game == 2) {
        play.second_game.push_back({play.lines, level});
    }
    if (!play.fault.empty()) {
        feed(play, "X", 1);
        play.done = true;
    } else if (play.game == 1 && play.lines >= 7) {
        play.first_game_lines = play.lines;
        feed(play, "t<space>ZED<enter>r", 7);
        play.game = 2;
        play.lines = 0;
    } else if (play.game == 2 && play.lines >= 12) {
        feed(play, "X", 1);
        play.done = true;
    } else {
        const placement next = best_placement(well, entering);
        feed(play, next.keys, static_cast<int>(next.keys.size()));
        play.lines += next.lines;
    }
}

}  // namespace

TEST(restart, a_restarted_game_reaches_level_2_at_its_own_10th_line) {
    restart_play play;
    play.fed = 2;  // the two intro pages' SPACE
    headless_options options;
    options.dir = make_scratch_folder();
    copy_game_art(options.dir);
    options.script = script_of("  ");
    options.ticks = 20;
    options.start_time = 1000000;
    start_headless(options);
    set_key_observer([&play](int) { ++play.taken; });
    set_poll_observer([&play] {
        // A poll with no key of the last plan left is the first poll of
        // the next stone.
        if (!play.done && play.taken == play.fed) {
            on_stone(play);
        }
    });
    int status = -1;
    try {
        zantik_main();
        status = 0;
    } catch (const program_stop& stop) {
        status = stop.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(play.fault, "");
    EXPECT_EQ(play.first_game_lines, 7);
    // The second game was seen on both sides of its 10th line, from where
    // lines carried over from the first game would already have raised it.
    bool before = false, after = false;
    std::string seen;
    for (const auto& [lines, level] : play.second_game) {
        seen += " " + std::to_string(lines) + ":" + std::to_string(level);
        before = before || (lines >= 3 && lines <= 9 && level == 1);
        after = after || (lines >= 10 && level == 2);
    }
    EXPECT_TRUE(before) << seen;
    EXPECT_TRUE(after) << seen;
    std::printf("second game, lines:level at each stone:%s\n", seen.c_str());
}
