// The player's commands: what every byte changes in the game and on the
// screen, refused moves and turns, drops, the option switches, the pause,
// the new speed measurement and the level skip.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/platform/font.h"
#include "display/screens/panel.h"
#include "display/services.h"
#include "game/commands.h"
#include "game/measure_speed.h"
#include "game/well.h"
#include "stone_model.h"
#include "test_support.h"

namespace {

// A game at level 1 with stone `index` drawn at (x, y) in an empty well,
// measured at 50 passes per second.
game_state game_with_stone(int index, int x, int y) {
    game_state game;
    fill_stone_tables(game);
    reset_well(game.well);
    game.current_index = static_cast<int16_t>(index);
    // The falling stone is turned in its own matrix. It is drawn below but not entered in the
    // well, which stays empty.
    game.current_matrix = game.stone_shapes[index];
    game.next_index = 3;
    game.stone_x = static_cast<int16_t>(x);
    game.stone_y = static_cast<int16_t>(y);
    // speed_count lives outside the game state, so each test sets it here again. The delay is (11
    // - level) times it, which at level 1 gives 10 * 50 = 500.
    speed_count = 50;
    game.fall_delay = 10 * speed_count;
    draw_stone(index, x, y, game.current_matrix, game.stone_colours);
    return game;
}

// Every field a command could change, the stone's matrix and the well.
std::vector<int> fields_of(const game_state& g) {
    // last_key is left out on purpose, since the tests set it themselves between two snapshots.
    // speed_count is included because a new measurement changes it.
    std::vector<int> v = {g.current_index, g.next_index, g.stone_x, g.stone_y,
                          g.score,         g.lines,      g.level,   g.level_lines,
                          g.fall_delay,    g.next_shown, g.beep_on, g.new_stones_on,
                          g.stone_choices, speed_count};
    for (const auto& row : g.current_matrix) {
        v.insert(v.end(), row.begin(), row.end());
    }
    for (const auto& column : g.well) {
        v.insert(v.end(), column.begin(), column.end());
    }
    return v;
}

// The well's pixels when only the falling stone is drawn, where the game
// says it is, in the colour of its stone.
std::vector<uint8_t> well_with_only(const game_state& game) {
    // Starts from a screen of zeros, so a square left behind at the stone's old place shows up as
    // a difference just as a missing new one does.
    std::vector<uint8_t> pixels(320 * 200, 0);
    paint_squares(pixels, game.stone_x, game.stone_y, game.current_matrix,
                  known_stones[game.current_index].base);
    return well_area(pixels);
}

// Turns a drawing into a matrix: '#' gives 1 and any other character 0. Each row needs at least
// four characters, and the parameter type makes a drawing of more or fewer than four rows fail to
// compile.
stone_matrix matrix_of(const char* const (&rows)[4]) {
    stone_matrix m{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] = rows[r][c] == '#' ? 1 : 0;
        }
    }
    return m;
}

// Gives the matrix after one clockwise turn and leaves its argument alone, so turns can be chained
// by feeding the result back in.
stone_matrix turned(const stone_matrix& m) {
    stone_matrix t{};
    rotate_stone(m, t);
    return t;
}

// The expected pixel of the level figure's cell background, which
// continues the panel gradient: 84 at y 56, then 83 at y 57 up to 89.
int level_shade(int y) {
    return y == 56 ? 84 : 83 + (y - 57);
}

// Empty when the cell at text (8, column) shows c in 166 on the shaded
// background of the level figure.
std::string level_cell_mismatch(int column, unsigned char c) {
    // A glyph is eight row bytes with the highest bit leftmost. Text columns count from 1, so
    // column 34 covers x 264 to 271, and text row 8 covers y 56 to 63.
    const uint8_t* rows = glyph_rows(c);
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            const int x = 8 * (column - 1) + i;
            const int y = 56 + j;
            const int wanted = (rows[j] & (0x80 >> i)) != 0 ? 166 : level_shade(y);
            if (get_pixel(x, y) != wanted) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       std::to_string(get_pixel(x, y)) + ", not " + std::to_string(wanted);
            }
        }
    }
    return "";
}

struct key_case {
    int byte;
    key_outcome outcome;
    std::function<void(game_state&)> change;  // applied to the expected game
};

}  // namespace

// Stone 2 (".... ###. #... ....") at (5, 5) in an empty well, level 1.
TEST(commands, every_byte_changes_what_its_command_says_and_nothing_else) {
    const auto nothing = [](game_state&) {};
    // Stone 2 turned once clockwise.
    const auto turned_l = [](game_state& g) {
        // A clockwise turn takes the square at row r, column c to row c, column 3 - r. The stone's
        // foot at row 2, column 0 thus lands at row 0, column 1.
        const char* const rows[4] = {".##.", "..#.", "..#.", "...."};
        g.current_matrix = matrix_of(rows);
    };
    const std::vector<key_case> cases = {
        {'X', key_outcome::quit, nothing},
        {'t', key_outcome::game_over, nothing},
        {'4', key_outcome::go_on, [](game_state& g) { g.stone_x = 4; }},
        {'6', key_outcome::go_on, [](game_state& g) { g.stone_x = 6; }},
        {'2', key_outcome::locked_now,
         [](game_state& g) {
             // The stone falls from row 5 to row 19, which is 14 rows at one point each for this
             // stone.
             g.stone_y = 19;
             g.score = 14;
         }},
        {'n', key_outcome::go_on, [](game_state& g) { g.next_shown = -1; }},
        {'b', key_outcome::go_on, [](game_state& g) { g.beep_on = 1; }},
        {'s', key_outcome::go_on,
         [](game_state& g) {
             // The switch goes from -1 to 1, and the choice of stones grows from 7 to 14 with it.
             g.new_stones_on = 1;
             g.stone_choices = 14;
         }},
        {'+', key_outcome::go_on,
         [](game_state& g) {
             // A skipped level takes 10 from level_lines, here from 0 to -10, and the delay
             // becomes (11 - 2) * 50 = 450.
             g.level = 2;
             g.level_lines = -10;
             g.fall_delay = 450;
         }},
        {' ', key_outcome::go_on, turned_l},
        {13, key_outcome::go_on, turned_l},
        {'5', key_outcome::go_on, turned_l},
        // Bytes of no command: other cases of the command letters, other
        // digits, and the bytes of extended keys (0, then 72 up, 75 left,
        // 77 right, 80 down, 83 delete, 59 F1).
        {'x', key_outcome::go_on, nothing},
        {'a', key_outcome::go_on, nothing},
        {'N', key_outcome::go_on, nothing},
        {'B', key_outcome::go_on, nothing},
        {'S', key_outcome::go_on, nothing},
        {'P', key_outcome::go_on, nothing},
        {'T', key_outcome::go_on, nothing},
        {'8', key_outcome::go_on, nothing},
        {'-', key_outcome::go_on, nothing},
        {27, key_outcome::go_on, nothing},
        {0, key_outcome::go_on, nothing},
        {72, key_outcome::go_on, nothing},
        {75, key_outcome::go_on, nothing},
        {77, key_outcome::go_on, nothing},
        {80, key_outcome::go_on, nothing},
        {83, key_outcome::go_on, nothing},
        {59, key_outcome::go_on, nothing},
        {255, key_outcome::go_on, nothing},
    };
    // Each byte gets a fresh machine and game, so no command sees what an earlier one left on the
    // screen, in the log or in speed_count.
    for (const auto& c : cases) {
        start_scratch_machine();
        game_state game = game_with_stone(2, 5, 5);
        game_state expected = game;
        // The change is applied to a copy made before the key is handled, so a field the command
        // should leave alone is compared with its starting value.
        c.change(expected);
        const auto before = screen_pixels();
        const auto initial = fields_of(game);
        game.last_key = static_cast<uint8_t>(c.byte);
        EXPECT_EQ(handle_key(game), c.outcome) << "byte " << c.byte;
        EXPECT_EQ(fields_of(game), fields_of(expected)) << "byte " << c.byte;
        const auto after = screen_pixels();
        EXPECT_EQ(well_area(after), well_with_only(game)) << "byte " << c.byte;
        // Where no field is expected to change, the whole screen must stay as it was and not just
        // the well. This covers the quit and game over bytes too.
        if (fields_of(expected) == initial) {
            EXPECT_EQ(after, before) << "byte " << c.byte << " changed the screen";
        }
        // The byte comes from last_key, so a command other than the pause has no reason to read
        // the keyboard, and the log must stay empty.
        EXPECT_TRUE(headless_log().empty()) << "byte " << c.byte << " read a key";
    }
}

// Refused: the stone against a wall or a locked square. Nothing changes,
// on the screen either.
TEST(commands, refused_moves_and_turns_change_nothing) {
    struct refusal {
        const char* what;
        int index;
        int turns;  // turns made before the stone is placed
        int x, y;
        std::vector<std::pair<int, int>> locked;
        int byte;
    };
    // The well's columns are 2 to 11. Stone 2 fills matrix columns 0 to 2, so it touches the left
    // wall at x 2 and the right wall at x 9, where its last square is in column 11. At (5, 5) its
    // turned shape needs the cells (6, 5) and (7, 5), so the locked square at (6, 5) stops the
    // turn. Stone 4 lying at y 20 fills row 21, the lowest, and upright it would reach below it.
    const std::vector<refusal> cases = {
        {"left wall", 2, 0, 2, 5, {}, '4'},
        {"right wall", 2, 0, 9, 5, {}, '6'},
        {"locked square on the right", 2, 0, 5, 5, {{8, 6}}, '6'},
        {"locked square on the left", 2, 0, 5, 5, {{4, 7}}, '4'},
        {"turn into the right wall", 4, 1, 9, 5, {}, ' '},
        {"turn into a locked square", 2, 0, 5, 5, {{6, 5}}, '5'},
        {"turn below the floor", 4, 0, 5, 20, {}, 13},
        {"turn of the cross into the right wall", 7, 0, 9, 5, {}, ' '},
    };
    for (const auto& c : cases) {
        start_scratch_machine();
        game_state game = game_with_stone(c.index, c.x, c.y);
        stone_matrix m = game.stone_shapes[c.index];
        for (int t = 0; t < c.turns; ++t) {
            m = turned(m);
        }
        game.current_matrix = m;
        // The helper has already drawn the stone unturned. The screen is cleared so that the
        // turned shape does not lie over those squares.
        set_colour(0);
        draw_rectangle(filled, 0, 0, 319, 199);
        // The starting place must be free, otherwise a refusal would say nothing about the move or
        // turn under test.
        ASSERT_EQ(stone_collides(c.x, c.y, m, game.well), 0) << c.what;
        draw_stone(c.index, c.x, c.y, m, game.stone_colours);
        for (const auto& cell : c.locked) {
            // The well is indexed by column first and then row, the opposite of a stone's matrix.
            game.well[cell.first][cell.second] = 1;
            draw_cell(167, cell.first, cell.second);
        }
        // Part of every square blanked, as a pause leaves it: a redraw
        // would show.
        set_colour(0);
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                if (m[r][k] == 1) {
                    // A cell is 10 pixels wide and 8 high, with cell (0, 0) at (72, 12). Column 5,
                    // row 6 therefore starts at x 122, y 60, and the 4 by 4 corner blanked there
                    // lies inside the square.
                    const int px = 10 * (c.x + k) + 72;
                    const int py = 8 * (c.y + r) + 12;
                    draw_rectangle(filled, px, py, px + 3, py + 3);
                }
            }
        }
        const auto before = screen_pixels();
        const auto fields = fields_of(game);
        game.last_key = static_cast<uint8_t>(c.byte);
        EXPECT_EQ(handle_key(game), key_outcome::go_on) << c.what;
        EXPECT_EQ(fields_of(game), fields) << c.what;
        EXPECT_EQ(screen_pixels(), before) << c.what;
    }
}

// Drops a stone with one key press and checks its resting row, its points and the picture. The
// well must come out unchanged, because the drop reports locked_now and leaves the locking to its
// caller.
TEST(commands, drop_points_are_one_per_row_and_two_for_a_new_stone) {
    struct drop {
        const char* what;
        int index;
        int y;        // start row; the stone's lowest squares are in matrix row 2
        int blocked;  // a locked row across the well, or 0 for none
        int score;    // before
        int points;
        int final_y;
    };
    // The stone's lowest squares are two rows below y, so on the floor y is 19, and above a locked
    // row 15 it is 12. From row 7 to 19 stone 2 earns 12 points and stone 8 earns 24. A score of
    // 32760 can take just 7 of its 12 points before it reaches 32767, the largest 16-bit value.
    const std::vector<drop> cases = {
        {"standard stone, 12 rows", 2, 7, 0, 0, 12, 19},
        {"new stone, 12 rows", 8, 7, 0, 0, 24, 19},
        {"standard stone on the floor", 2, 19, 0, 0, 0, 19},
        {"new stone on a locked row", 8, 3, 6, 100, 0, 3},
        {"standard stone onto a locked row", 6, 0, 15, 7, 12, 12},
        {"points stop at 32767", 2, 7, 0, 32760, 7, 19},
    };
    for (const auto& c : cases) {
        start_scratch_machine();
        game_state game = game_with_stone(c.index, 5, c.y);
        if (c.blocked > 0) {
            // Columns 2 to 11 are the full width, so the stone cannot slip past the locked row
            // whatever its shape.
            for (int x = 2; x <= 11; ++x) {
                game.well[x][c.blocked] = 1;
            }
        }
        game.score = static_cast<int16_t>(c.score);
        const well_cells well = game.well;
        game.last_key = '2';
        EXPECT_EQ(handle_key(game), key_outcome::locked_now) << c.what;
        EXPECT_EQ(game.stone_y, c.final_y) << c.what;
        EXPECT_EQ(game.stone_x, 5) << c.what;
        EXPECT_EQ(game.score, c.score + c.points) << c.what;
        EXPECT_EQ(well_area(screen_pixels()), well_with_only(game)) << c.what;
        // Locking is the fall loop's work.
        EXPECT_EQ(game.well, well) << c.what;
    }
}

TEST(commands, option_keys_switch_their_own_light) {
    struct option {
        int byte;
        int slot;
        // A pointer to the field lets one loop set and check a different switch for each key.
        int16_t game_state::*field;
    };
    const option cases[] = {{'s', 1, &game_state::new_stones_on},
                            {'n', 2, &game_state::next_shown},
                            {'b', 3, &game_state::beep_on}};
    for (const auto& c : cases) {
        start_scratch_machine();
        game_state game = game_with_stone(2, 5, 5);
        // All the lights are drawn as off below, so the switch under test has to start at -1 to
        // agree with the picture.
        game.*c.field = -1;
        // Every light shows off: rings of 88, 86, 84.
        for (int slot = 1; slot <= 3; ++slot) {
            // The three lights start at x 218, 248 and 278. Each is a square of 21 pixels a side,
            // drawn as three nested fills that shrink by 4 pixels on every side.
            const int x = 218 + 30 * (slot - 1);
            for (int s = 0; s < 3; ++s) {
                set_colour(88 - 2 * s);
                draw_rectangle(filled, x + 4 * s, 175 + 4 * s, x + 20 - 4 * s, 195 - 4 * s);
            }
        }
        const auto off = screen_pixels();
        game.last_key = static_cast<uint8_t>(c.byte);
        EXPECT_EQ(handle_key(game), key_outcome::go_on);
        EXPECT_EQ(game.*c.field, 1);
        const auto on = screen_pixels();
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool in_box = x >= 218 + 30 * (c.slot - 1) && x <= 238 + 30 * (c.slot - 1) &&
                                    y >= 175 && y <= 195;
                // Inside the switched light each ring takes its lit colour: 88 becomes 100, 86
                // becomes 95 and 84 becomes 92. Any other pixel, the other two lights included,
                // must keep its value.
                int wanted = off[y * 320 + x];
                if (in_box) {
                    wanted = wanted == 88 ? 100 : wanted == 86 ? 95 : wanted == 84 ? 92 : wanted;
                }
                ASSERT_EQ(on[y * 320 + x], wanted)
                    << "byte " << c.byte << " pixel (" << x << ", " << y << ")";
            }
        }
        game.last_key = static_cast<uint8_t>(c.byte);
        handle_key(game);
        EXPECT_EQ(game.*c.field, -1);
        EXPECT_EQ(screen_pixels(), off) << "byte " << c.byte << " twice";
    }
}

// Switching the new stones on and off must restore both the switch and the number of stones to
// choose from. If one of them stayed behind, the game would offer stones that do not match its
// light.
TEST(commands, new_stones_switched_twice_leave_both_fields) {
    start_scratch_machine();
    game_state game = game_with_stone(2, 5, 5);
    const auto fields = fields_of(game);
    game.last_key = 's';
    handle_key(game);
    EXPECT_EQ(game.new_stones_on, 1);
    EXPECT_EQ(game.stone_choices, 14);
    // last_key is not set again, so this second press relies on the first call having left the 's'
    // in place.
    handle_key(game);
    EXPECT_EQ(game.new_stones_on, -1);
    EXPECT_EQ(game.stone_choices, 7);
    EXPECT_EQ(fields_of(game), fields);
}

// Stone 4 lies in well row 1 (y 20..27, x 122..161) under the text cells
// (3, 16)..(3, 20) (x 120..159, y 16..23); a locked square at (4, 1)
// reaches into them with its last two pixel columns.
TEST(commands, pause_shows_the_word_pause_drops_every_other_byte_and_leaves_its_cells_blank) {
    headless_options options;
    options.dir = make_scratch_folder();
    options.shots_dir = options.dir;
    // The shot is taken once the pause is up. Quit, drop-out, move, option and level bytes then
    // follow, all of which must be swallowed, and the 'p' after the wait ends the pause. The '6'
    // is there to show that reading stops at that 'p'.
    options.script = script_of("<shot paused>Xt4<left>n+<wait 5>p6");
    start_headless(options);
    game_state game = game_with_stone(4, 5, 0);
    game.well[4][1] = 1;
    draw_cell(167, 4, 1);
    // This square covers x 102 to 111, left of the text cells, and is drawn without being entered
    // in the well. It has to survive the pause as it is.
    draw_cell(167, 3, 0);
    const auto before = screen_pixels();
    const auto fields = fields_of(game);
    const auto polls = headless_counters().polls;

    game.last_key = 'p';
    EXPECT_EQ(handle_key(game), key_outcome::go_on);
    EXPECT_EQ(fields_of(game), fields);
    // The pause waits by reading keys, not by polling for them, so the poll count must stand
    // still.
    EXPECT_EQ(headless_counters().polls, polls);
    // The left arrow arrives as two bytes, 0 and 75. The closing 'p' (112) is the last byte read,
    // and the '6' (54) must be absent.
    const std::vector<std::string> keys = {"key 88", "key 116", "key 52", "key 0",
                                           "key 75", "key 110", "key 43", "key 112"};
    EXPECT_EQ(headless_log(), keys);

    const auto paused = read_shot_pixels(options.dir + "/paused.png");
    ASSERT_EQ(paused.size(), 320u * 200u);
    const char* text = "PAUSE";
    for (int k = 0; k < 5; ++k) {
        const uint8_t* rows = glyph_rows(static_cast<unsigned char>(text[k]));
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                const int x = 120 + 8 * k + i;
                const int y = 16 + j;
                // The word is written in colour 58 on black cells, so within these 40 by 8 pixels
                // nothing of the stone or the locked square shows through.
                const int wanted = (rows[j] & (0x80 >> i)) != 0 ? 58 : 0;
                ASSERT_EQ(paused[y * 320 + x], wanted) << "pixel (" << x << ", " << y << ")";
            }
        }
    }

    const auto after = screen_pixels();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool text_area = x >= 120 && x <= 159 && y >= 16 && y <= 23;
            // The parts of the stone and of the locked square under the word stay black after the
            // pause: nothing is redrawn. Outside the text cells the screen is the one from before.
            ASSERT_EQ(after[y * 320 + x], text_area ? 0 : before[y * 320 + x])
                << "pixel (" << x << ", " << y << ")";
        }
    }
    // The byte after the "p" is still waiting.
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), '6');

    // The level figure written right after a pause is in its own colour.
    game.last_key = '+';
    handle_key(game);
    EXPECT_EQ(level_cell_mismatch(34, '2'), "");
}

// Measures again at several machine speeds and levels. The result must replace speed_count and set
// the delay for the level being played, without touching the screen or polling for keys.
TEST(commands, new_measurement_gives_the_delay_of_the_present_level) {
    struct measure {
        int ticks;
        int level;
    };
    const measure cases[] = {{3, 1}, {10, 1}, {57, 4}, {300, 10}, {1000, 7}};
    for (const auto& c : cases) {
        start_scratch_machine("", c.ticks);
        game_state game = game_with_stone(2, 5, 5);
        game.level = static_cast<int16_t>(c.level);
        // No case below ends with a delay of 1, so a delay that was not set again would be
        // noticed.
        game.fall_delay = 1;
        for (int k = 0; k < c.level; ++k) {
            current_time();  // the clock anywhere within its second
        }
        const auto before = screen_pixels();
        const auto polls = headless_counters().polls;
        game.last_key = 'A';
        EXPECT_EQ(handle_key(game), key_outcome::go_on);
        EXPECT_EQ(speed_count, c.ticks - 2) << "ticks " << c.ticks;
        // For 57 ticks at level 4 the count is 55 and the delay (11 - 4) * 55 = 385.
        EXPECT_EQ(game.fall_delay, (11 - c.level) * (c.ticks - 2)) << "ticks " << c.ticks;
        EXPECT_EQ(headless_counters().polls, polls);
        EXPECT_EQ(screen_pixels(), before);
    }
}

// At the highest level the key must do nothing at all. In particular level_lines stays at 4
// instead of losing 10, and the figures on the panel are left as drawn.
TEST(commands, level_skip_stops_at_level_10) {
    start_scratch_machine();
    game_state game = game_with_stone(2, 5, 5);
    game.level = 10;
    game.fall_delay = speed_count;
    game.level_lines = 4;
    draw_panel_figures(500, 95, 10);
    const auto before = screen_pixels();
    const auto fields = fields_of(game);
    game.last_key = '+';
    EXPECT_EQ(handle_key(game), key_outcome::go_on);
    EXPECT_EQ(fields_of(game), fields);
    EXPECT_EQ(screen_pixels(), before);
}

TEST(commands, level_skip_from_9_gives_level_10_and_the_shortest_delay) {
    start_scratch_machine();
    game_state game = game_with_stone(2, 5, 5);
    game.level = 9;
    // The delay that belongs to level 9 is (11 - 9) * 50 = 100, and the skip halves it to 50.
    game.fall_delay = 2 * speed_count;
    game.level_lines = 3;
    game.last_key = '+';
    EXPECT_EQ(handle_key(game), key_outcome::go_on);
    EXPECT_EQ(game.level, 10);
    EXPECT_EQ(game.fall_delay, speed_count);
    // The 10 lines are taken from what had been counted so far: 3 - 10 = -7.
    EXPECT_EQ(game.level_lines, -7);
    // The figure starts at text column 34 whatever its length, so level 10 needs column 35 for its
    // second digit.
    EXPECT_EQ(level_cell_mismatch(34, '1'), "");
    EXPECT_EQ(level_cell_mismatch(35, '0'), "");
}

// Only the level figure is written again, on the panel's gradient; score
// and lines stay as they were.
TEST(commands, level_skip_from_1_writes_only_the_level_figure) {
    start_scratch_machine();
    game_state game = game_with_stone(2, 5, 5);
    // The flat 93 lies outside the gradient shades 83 to 89 of the level cell, so a gradient
    // painted beyond that cell would show.
    set_colour(93);
    draw_rectangle(filled, 199, 18, 309, 69);
    // The score and lines drawn here differ from those in the game state, so figures written again
    // from the state would show as a change.
    draw_panel_figures(1234, 56, 1);
    const auto before = screen_pixels();
    game.last_key = '+';
    EXPECT_EQ(handle_key(game), key_outcome::go_on);
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(game.level_lines, -10);
    EXPECT_EQ(game.fall_delay, 9 * speed_count);
    EXPECT_EQ(level_cell_mismatch(34, '2'), "");
    const auto after = screen_pixels();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Text column 34 and row 8 give this 8 by 8 cell. The mismatch check above has already
            // covered it, and the loop compares everything around it.
            if (x >= 264 && x <= 271 && y >= 56 && y <= 63) {
                continue;  // the level figure's cell
            }
            ASSERT_EQ(after[y * 320 + x], before[y * 320 + x])
                << "pixel (" << x << ", " << y << ")";
        }
    }
}
