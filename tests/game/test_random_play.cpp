// Random play: random key bytes through the game's own code, game after
// game, with what the game guarantees checked after every command.
//
// The first test runs the game's stone loop, stone after stone, with the
// keys in the headless key script. At every poll of the fall loop, that is
// after every command and every fall step, it looks at the well and the
// screen: the falling stone lies on free cells, walls and floor stay, every
// occupied cell shows a drawn square and every free cell colour 0 (only
// the area a pause blanked may show 0 over a square, until the square is
// drawn again), the NEXT box shows what the game put there, the score never
// falls and never wraps past 32767, the level stays 1..10, every command
// has read exactly its bytes. After each lock the well must be the well the
// stone fell into with its full rows removed.
//
// The second test runs the whole program on generated scripts: games end
// by "t" or by a full well, names are typed, the top ten restarts; after
// every run the two top-ten files hold ten names and 20 bytes, and no
// entry of the previous table is lost but by being pushed off the end.
//
// ZANTIK_SOAK_KEYS sets the number of keys each test plays (100000 by
// default, 20000 in the sanitizer builds); ZANTIK_SOAK_SEED the random
// seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "display/backend.h"
#include "display/screens/screens.h"
#include "display/services.h"
#include "game/game_main.h"
#include "game/measure_speed.h"
#include "game/points_and_levels.h"
#include "game/stone_loop.h"
#include "game/well.h"
#include "stone_model.h"
#include "test_support.h"
#include "well_rating.h"

namespace {

#ifndef ZANTIK_RANDOM_PLAY_KEYS
#define ZANTIK_RANDOM_PLAY_KEYS 100000
#endif

long soak_keys() {
    const char* text = std::getenv("ZANTIK_SOAK_KEYS");
    const long keys = text != nullptr ? std::atol(text) : 0;
    return keys > 0 ? keys : ZANTIK_RANDOM_PLAY_KEYS;
}

unsigned soak_seed() {
    const char* text = std::getenv("ZANTIK_SOAK_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261220u;
}

// ---- keys ------------------------------------------------------------------

// A byte of play: mostly the commands, now and then any byte at all.
// "X", "t" and "p" come only when asked for: they end the program, end the
// game or need the pause's own keys.
int play_byte(std::mt19937& rng) {
    static const char commands[] = "44444466666622225555   \r\r\rnbs+";
    std::uniform_int_distribution<int> percent(0, 99);
    if (percent(rng) < 80) {
        std::uniform_int_distribution<size_t> pick(0, sizeof commands - 2);
        return static_cast<unsigned char>(commands[pick(rng)]);
    }
    std::uniform_int_distribution<int> any(0, 255);
    for (;;) {
        const int b = any(rng);
        if (b != 'X' && b != 't' && b != 'p') {
            return b;
        }
    }
}

// A byte the pause reads and drops: anything but "p".
int pause_byte(std::mt19937& rng) {
    std::uniform_int_distribution<int> any(0, 255);
    for (;;) {
        const int b = any(rng);
        if (b != 'p') {
            return b;
        }
    }
}

std::string as_token(int b) {
    return "<byte " + std::to_string(b) + ">";
}

// ---- what the screen must show ---------------------------------------------

constexpr int well_left = 92;
constexpr int well_top = 12;
constexpr int well_width = 100;
constexpr int well_height = 176;

bool is_stone_base(int base) {
    for (const known_stone& stone : known_stones) {
        if (stone.base == base) {
            return true;
        }
    }
    return false;
}

// Pixels of the well area that a pause may have left blank: [y][x] from
// the well's top-left pixel.
using blank_mask = std::array<std::array<bool, well_width>, well_height>;

void mark_pause(blank_mask& mask) {
    for (int y = 16; y <= 23; ++y) {
        for (int x = 120; x <= 159; ++x) {
            mask[y - well_top][x - well_left] = true;
        }
    }
}

// Removes full rows from a copy of the well the way the game's rule says
// (bottom up, a removed row examined again, row 0 never), moving the blank
// mask with the screen.
void remove_full_rows(well_cells& well, blank_mask& mask) {
    int row = 21;
    while (row > 0) {
        bool full = true;
        for (int x = 2; x <= 11; ++x) {
            full = full && well[x][row] == 1;
        }
        if (!full) {
            --row;
            continue;
        }
        for (int k = row; k >= 1; --k) {
            for (int x = 2; x <= 11; ++x) {
                well[x][k] = well[x][k - 1];
            }
        }
        for (int x = 2; x <= 11; ++x) {
            well[x][0] = 0;
        }
        for (int y = 8 * row + 7; y >= 8; --y) {
            mask[y] = mask[y - 8];
        }
        for (int y = 0; y < 8; ++y) {
            mask[y].fill(false);
        }
    }
}

bool in_stone(const game_state& game, int x, int y) {
    const int c = x - game.stone_x;
    const int r = y - game.stone_y;
    return c >= 0 && c < 4 && r >= 0 && r < 4 && game.current_matrix[r][c] == 1;
}

// What the player sees and the game must keep, besides the fields.
struct play_watch {
    blank_mask blank{};
    std::vector<uint8_t> frame;  // the well frame and the strip above row 0
    int next_box_stone = -1;     // the stone the NEXT box shows, -1 none
    int16_t score = 0;
    int16_t lines = 0;
};

// The pixels around the well that nothing during play draws over.
std::vector<uint8_t> frame_pixels(const std::vector<uint8_t>& screen) {
    std::vector<uint8_t> pixels;
    for (int y = 8; y <= 191; ++y) {
        for (int x = 88; x <= 195; ++x) {
            const bool inside = x >= well_left && x < well_left + well_width && y >= well_top &&
                                y < well_top + well_height;
            if (!inside) {
                pixels.push_back(screen[y * 320 + x]);
            }
        }
    }
    return pixels;
}

std::string check_cell(const game_state& game, play_watch& watch,
                       const std::vector<uint8_t>& screen, int cx, int cy) {
    const int left = 10 * cx + 72;
    const int top = 8 * cy + 12;
    auto pixel = [&](int dx, int dy) { return screen[(top + dy) * 320 + left + dx]; };
    auto blank = [&](int dx, int dy) -> bool& {
        return watch.blank[top + dy - well_top][left + dx - well_left];
    };
    const std::string where = "cell (" + std::to_string(cx) + ", " + std::to_string(cy) + ")";
    if (in_stone(game, cx, cy)) {
        const int base = known_stones[game.current_index].base;
        bool whole = true;
        for (int dy = 0; dy < 8; ++dy) {
            for (int dx = 0; dx < 10; ++dx) {
                const int p = pixel(dx, dy);
                if (p == ring_colour(base, dx, dy)) {
                    continue;
                }
                if (p != 0 || !blank(dx, dy)) {
                    return where + ": the falling stone is not drawn there";
                }
                whole = false;
            }
        }
        if (whole) {
            for (int dy = 0; dy < 8; ++dy) {
                for (int dx = 0; dx < 10; ++dx) {
                    blank(dx, dy) = false;
                }
            }
        }
        return "";
    }
    if (game.well[cx][cy] == 0) {
        for (int dy = 0; dy < 8; ++dy) {
            for (int dx = 0; dx < 10; ++dx) {
                if (pixel(dx, dy) != 0) {
                    return where + ": a free cell is not colour 0";
                }
            }
        }
        return "";
    }
    int base = -1;
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 10; ++dx) {
            const int p = pixel(dx, dy);
            if (p == 0 && blank(dx, dy)) {
                continue;
            }
            if (base < 0) {
                base = p - ring_colour(0, dx, dy);
                if (!is_stone_base(base)) {
                    return where + ": an occupied cell shows no stone's square";
                }
            }
            if (p != ring_colour(base, dx, dy)) {
                return where + ": an occupied cell shows no whole square";
            }
        }
    }
    return "";
}

std::string check_next_box(const play_watch& watch, const std::vector<uint8_t>& screen) {
    for (int y = 107; y <= 138; ++y) {
        for (int x = 230; x <= 280; ++x) {
            int expected = 0;
            if (watch.next_box_stone >= 0) {
                const int c = (x - 72) / 10 - next_box_x;
                const int r = (y - 12) / 8 - next_box_y;
                const known_stone& stone = known_stones[watch.next_box_stone];
                if (c >= 0 && c < 4 && r >= 0 && r < 4 && has_square(stone, r, c)) {
                    expected = ring_colour(stone.base, (x - 72) % 10, (y - 12) % 8);
                }
            }
            if (screen[y * 320 + x] != expected) {
                return "the NEXT box does not show what the game put there";
            }
        }
    }
    return "";
}

// Everything the game guarantees between two commands; "" when it holds.
std::string check_play(const game_state& game, play_watch& watch) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (game.current_matrix[r][c] != 1) {
                continue;
            }
            const int x = game.stone_x + c;
            const int y = game.stone_y + r;
            if (x < 2 || x > 11 || y < 0 || y > 21 || game.well[x][y] != 0) {
                return "the falling stone lies on an occupied cell";
            }
        }
    }
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 14; ++x) {
            const bool wall = y == 22 || x < 2 || x > 11;
            if (wall && game.well[x][y] != 1) {
                return "a wall or floor cell is free";
            }
            if (game.well[x][y] != 0 && game.well[x][y] != 1) {
                return "a well cell holds neither 0 nor 1";
            }
        }
    }
    const std::vector<uint8_t> screen = screen_pixels();
    for (int cy = 0; cy <= 21; ++cy) {
        for (int cx = 2; cx <= 11; ++cx) {
            const std::string fault = check_cell(game, watch, screen, cx, cy);
            if (!fault.empty()) {
                return fault;
            }
        }
    }
    if (frame_pixels(screen) != watch.frame) {
        return "something was drawn over the well frame";
    }
    const std::string next_fault = check_next_box(watch, screen);
    if (!next_fault.empty()) {
        return next_fault;
    }
    if (game.score < watch.score) {
        return "the score went down";
    }
    if (game.score < 0) {
        return "the score left 0..32767";
    }
    if (game.lines < watch.lines) {
        return "the line count went down";
    }
    if (game.level < 1 || game.level > 10) {
        return "the level left 1..10";
    }
    if (game.fall_delay != (11 - game.level) * speed_count) {
        return "fall_delay is not (11 - level) x speed_count";
    }
    if ((game.new_stones_on == 1) != (game.stone_choices == 14) ||
        (game.stone_choices != 7 && game.stone_choices != 14)) {
        return "the new-stones toggle and the stone choices disagree";
    }
    watch.score = game.score;
    watch.lines = game.lines;
    return "";
}

// ---- a player that aims ------------------------------------------------------

// Random bytes alone hardly ever fill a row. Most keys therefore come from
// a simple player that puts each stone where it leaves the fewest holes
// and the lowest stack, and drops it (well_rating.h rates the wells);
// random bytes are mixed in.

// The keys that turn the falling stone, move it and drop it where it
// rates best; a plan at random now and then.
std::vector<int> plan_keys(const game_state& game, std::mt19937& rng) {
    std::uniform_int_distribution<int> percent(0, 99);
    const bool at_random = percent(rng) < 15;
    std::uniform_int_distribution<int> any_rating(0, 1000);
    int best = 0;
    std::vector<int> best_keys;
    stone_matrix matrix = game.current_matrix;
    for (int turns = 0; turns < 4; ++turns) {
        if (turns > 0) {
            stone_matrix turned{};
            rotate_stone(matrix, turned);
            matrix = turned;
            if (stone_collides(game.stone_x, game.stone_y, matrix, game.well) == 1) {
                break;
            }
        }
        for (int step : {-1, 1}) {
            for (int x = game.stone_x;; x += step) {
                if (stone_collides(x, game.stone_y, matrix, game.well) == 1) {
                    break;
                }
                int y = game.stone_y;
                while (stone_collides(x, y + 1, matrix, game.well) == 0) {
                    ++y;
                }
                well_cells after = game.well;
                lock_stone(x, y, matrix, after);
                const int rating = at_random ? any_rating(rng) : rating_of(after);
                if (best_keys.empty() || rating > best) {
                    best = rating;
                    best_keys.assign(turns, "5 \r"[percent(rng) % 3]);
                    best_keys.insert(best_keys.end(), std::abs(x - game.stone_x),
                                     x < game.stone_x ? '4' : '6');
                    best_keys.push_back('2');
                }
            }
        }
    }
    return best_keys;
}

// ---- the stone loop, fed and watched through the headless back end -----------

struct play_totals {
    long keys = 0;
    long games = 0;
    long stones = 0;
    long lines = 0;
    long pauses = 0;
    long bytes = 0;  // bytes put into the scripts, the pauses' own included
    long bytes_read = 0;
    int best_score = 0;
    int top_level = 1;
};

// One run of random play. At every poll of the fall loop, that is between
// two commands, the poll observer checks the game and puts the next
// command's bytes into the script (or none: the poll finds no key).
struct play_run {
    game_state game;
    play_watch watch;
    play_totals totals;
    std::mt19937 rng;
    long budget = 0;
    std::string dir;
    std::vector<int> plan;    // the player's keys for the falling stone
    std::vector<int> recent;  // the last keys given, for the report
    long fed = 0;             // bytes put into this game's script
    long read = 0;            // bytes the game read of them
    int last_read = -1;       // the byte read since the last poll, -1 none
    bool entering = false;    // no poll yet since the stone loop began
    int step_polls = 0;       // polls so far in the fall step
    int polled_y = 0;         // the stone's row and the level at the last poll
    int polled_level = 1;
};

// A fault found at a poll; thrown out of the stone loop.
struct play_fault {
    std::string what;
};

// True when the stone's squares at (x, y) all lie on free cells.
bool stone_fits(const well_cells& well, int x, int y, const stone_matrix& matrix) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (matrix[r][c] != 1) {
                continue;
            }
            if (x + c < 0 || x + c >= well_columns || y + r < 0 || y + r >= well_rows ||
                well[x + c][y + r] != 0) {
                return false;
            }
        }
    }
    return true;
}

// The bytes of one command: mostly the player's next key, else a random
// byte; a pause comes with the bytes it reads and drops and its closing
// "p". They go into the script, to be found by the poll in progress.
void feed_command(play_run& run) {
    std::uniform_int_distribution<int> per_mille(0, 999);
    std::mt19937& rng = run.rng;
    const int roll = per_mille(rng);
    int key = 0;
    if (roll < 880) {
        if (run.plan.empty()) {
            run.plan = plan_keys(run.game, rng);
        }
        key = run.plan.front();
        run.plan.erase(run.plan.begin());
    } else if (roll < 885) {
        key = 'p';
    } else if (roll < 887) {
        key = 'A';
    } else if (roll == 887 && per_mille(rng) < 300) {
        key = 't';
    } else if (roll == 888 && per_mille(rng) < 20) {
        key = 'X';
    } else {
        key = play_byte(rng);
    }
    if (roll >= 880) {
        run.plan.clear();  // the stone may have moved: aim afresh
    }
    std::string text = as_token(key);
    long bytes = 1;
    if (key == 'p') {
        std::uniform_int_distribution<int> count(0, 6);
        for (int n = count(rng); n > 0; --n) {
            text += as_token(pause_byte(rng));
            ++bytes;
        }
        text += "p";
        ++bytes;
        ++run.totals.pauses;
        mark_pause(run.watch.blank);
    }
    add_script_keys(text);
    run.fed += bytes;
    run.totals.bytes += bytes;
    ++run.totals.keys;
    run.recent.push_back(key);
    if (run.recent.size() > 40) {
        run.recent.erase(run.recent.begin());
    }
}

void on_poll(play_run& run) {
    if (run.read != run.fed) {
        throw play_fault{"the last command read " + std::to_string(run.read) + " of the " +
                         std::to_string(run.fed) + " bytes given so far"};
    }
    if (run.last_read == '2') {
        throw play_fault{"the drop did not lock the stone"};
    }
    const game_state& game = run.game;
    if (run.entering) {
        run.watch.next_box_stone = game.next_shown == 1 ? game.next_index : -1;
        run.entering = false;
        run.step_polls = 0;
    } else {
        // A fall step is fall_delay poll units, two a poll, by the delay
        // the last command left; then the stone is one row lower.
        const bool step_over = 2 * run.step_polls >= game.fall_delay;
        if (game.stone_y != run.polled_y + (step_over ? 1 : 0)) {
            throw play_fault{"the stone did not fall one row at the end of its fall step"};
        }
        if (step_over) {
            run.step_polls = 0;
        }
    }
    ++run.step_polls;
    run.polled_y = game.stone_y;
    run.polled_level = game.level;
    const std::string fault = check_play(game, run.watch);
    if (!fault.empty()) {
        throw play_fault{fault};
    }
    run.last_read = -1;
    std::uniform_int_distribution<int> percent(0, 99);
    if (run.totals.keys < run.budget && percent(run.rng) < 85) {
        feed_command(run);
    }
}

// A new game on a fresh headless machine, started as the game starts one.
void start_game(play_run& run) {
    headless_options options;
    options.dir = run.dir;
    options.ticks = 3;
    start_headless(options);
    set_poll_observer([&run] { on_poll(run); });
    set_key_observer([&run](int key) {
        ++run.read;
        run.last_read = key;
    });
    run.fed = 0;
    run.read = 0;
    run.last_read = -1;
    game_state& game = run.game;
    start_new_game(game);
    set_video_mode(19);
    draw_game_screen(game.beep_on, game.new_stones_on, game.score, game.lines, game.level);
    seed_random(static_cast<int>(run.rng() & 0xFFFF));
    game.next_index = static_cast<int16_t>(random_number() % 7);
    measure_speed();
    game.fall_delay = 10 * speed_count;
    run.watch = play_watch{};
    run.watch.frame = frame_pixels(screen_pixels());
}

// After a lock the stone rests on something, and the well is the well it
// fell into with the stone's squares set and its full rows removed. A
// lock but by a drop comes at the end of a fall step: the last poll was
// the step's last by the delay the last command left, (11 - level) x
// speed_count (before finish_stone's level rule, "+" one level up).
std::string check_lock(play_run& run, const well_cells& before) {
    const game_state& game = run.game;
    if (stone_fits(before, game.stone_x, game.stone_y + 1, game.current_matrix)) {
        return "the stone was locked where it could still fall";
    }
    const int level = run.polled_level + (run.last_read == '+' && run.polled_level < 10 ? 1 : 0);
    if (run.last_read != '2' && 2 * run.step_polls < (11 - level) * speed_count) {
        return run.last_read < 0
                   ? "the stone was locked before its fall step ended"
                   : "the byte " + std::to_string(run.last_read) + " locked the stone";
    }
    well_cells expected = before;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (game.current_matrix[r][c] == 1) {
                expected[game.stone_x + c][game.stone_y + r] = 1;
            }
        }
    }
    remove_full_rows(expected, run.watch.blank);
    run.watch.next_box_stone = -1;
    if (game.well != expected) {
        return "the well after the lock is not the well without its full rows";
    }
    for (int row = 1; row <= 21; ++row) {
        int count = 0;
        for (int x = 2; x <= 11; ++x) {
            count += game.well[x][row];
        }
        if (count == 10) {
            return "row " + std::to_string(row) + " is full after the lock";
        }
    }
    return "";
}

// What ended a game must be an "X", a "t" or a stone that cannot enter.
std::string check_game_end(const play_run& run, key_outcome outcome) {
    const game_state& game = run.game;
    if (outcome == key_outcome::quit) {
        return run.last_read == 'X' ? "" : "the stone loop quit without an X";
    }
    if (run.last_read == 't') {
        return "";
    }
    if (!run.entering) {
        return run.last_read < 0 ? "the game ended without a key"
                                 : "the game ended on the byte " + std::to_string(run.last_read);
    }
    if (stone_fits(game.well, 5, 0, game.current_matrix)) {
        return "the game ended though the new stone could enter";
    }
    return "";
}

// One game, stone after stone through run_stone; "" when every check held.
std::string play_one_game(play_run& run) {
    start_game(run);
    ++run.totals.games;
    while (run.totals.keys < run.budget) {
        ++run.totals.stones;
        const well_cells before = run.game.well;
        run.plan.clear();
        run.last_read = -1;
        run.entering = true;
        run.step_polls = 0;
        run.polled_level = run.game.level;
        key_outcome outcome = key_outcome::go_on;
        try {
            outcome = run_stone(run.game);
        } catch (const play_fault& fault) {
            return fault.what;
        } catch (const program_stop& stop) {
            return stop.status == 3 ? "a command read more bytes than it was given"
                                    : "the stone loop polled without end";
        }
        const std::string fault =
            outcome == key_outcome::go_on ? check_lock(run, before) : check_game_end(run, outcome);
        if (!fault.empty() || outcome != key_outcome::go_on) {
            return fault;
        }
    }
    return "";
}

// ---- the whole program on generated scripts ---------------------------------

// A byte of play for a script: no "e" or "r", so that only the script's
// own answers reach the top-ten prompt whatever screen a byte meets; no
// "p", "t" or "X" but where the script puts them. Most turns are "5":
// SPACE and Enter also end the game-over wait and the name entry of a game
// that ended before its keys did.
int script_play_byte(std::mt19937& rng) {
    std::uniform_int_distribution<int> percent(0, 99);
    for (;;) {
        const int b = play_byte(rng);
        if ((b == ' ' || b == 13) && percent(rng) < 75) {
            return '5';
        }
        if (b != 'e' && b != 'r') {
            return b;
        }
    }
}

// A name as typed: printable characters but "e" and "r", now and then a
// Backspace, sometimes longer than the 18 that are kept.
std::string typed_name(std::mt19937& rng) {
    static const char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdfghijklmnopqstuvwxyz0123456789 .-!";
    std::uniform_int_distribution<int> length(0, 26);
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    std::uniform_int_distribution<int> percent(0, 99);
    std::string script;
    for (int n = length(rng); n > 0; --n) {
        script += percent(rng) < 8 ? std::string("<bs>") : as_token(letters[pick(rng)]);
    }
    return script;
}

// The keys of one game. Play keys are laid out so that whatever screen a
// byte meets, the game's closing keys bring it to the top-ten prompt: a
// pause is closed by its own "p", and "t", SPACE, a name and Enter end the
// game, leave the game-over picture and enter the name (or meet the prompt,
// which ignores them). `answer` then ends or restarts.
std::string game_script(std::mt19937& rng, int keys, bool with_exit, char answer, long& key_count) {
    std::uniform_int_distribution<int> per_mille(0, 999);
    std::uniform_int_distribution<int> wait(1, 30);
    std::uniform_int_distribution<int> pause_length(0, 5);
    std::string script;
    const int exit_at = with_exit ? std::uniform_int_distribution<int>(0, keys - 1)(rng) : -1;
    for (int k = 0; k < keys; ++k) {
        const int roll = per_mille(rng);
        if (k == exit_at) {
            script += "X";
        } else if (roll < 5) {
            script += "p";
            for (int n = pause_length(rng); n > 0; --n) {
                int b = pause_byte(rng);
                while (b == 'e' || b == 'r') {
                    b = pause_byte(rng);
                }
                script += as_token(b);
                ++key_count;
            }
            script += "p";
            ++key_count;
        } else if (roll < 8) {
            script += "A";
        } else if (roll < 60) {
            script += "<wait " + std::to_string(wait(rng)) + ">";
            continue;
        } else {
            script += as_token(script_play_byte(rng));
        }
        ++key_count;
    }
    script += "t<space>" + typed_name(rng) + "<enter>";
    script += answer;
    key_count += 4;
    return script;
}

// The names file as its ten lines without 13 10; fails the test when it is
// not ten lines of at most 18 printable characters.
std::vector<std::string> names_in(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> names;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) {
            names.push_back(line);
            line.clear();
            ++i;
        } else {
            EXPECT_TRUE(bytes[i] >= 32 && bytes[i] <= 126) << "byte " << int(bytes[i]);
            line.push_back(static_cast<char>(bytes[i]));
        }
    }
    EXPECT_TRUE(line.empty()) << "the names file does not end with 13 10";
    EXPECT_EQ(names.size(), 10u);
    for (const auto& name : names) {
        EXPECT_LE(name.size(), 18u) << name;
    }
    return names;
}

struct table_entry {
    int score;
    std::string name;
    bool operator==(const table_entry& other) const {
        return score == other.score && name == other.name;
    }
};

std::vector<table_entry> table_in(const std::string& dir) {
    const std::vector<uint8_t> scores = read_file(dir + "/topscore.top");
    const std::vector<std::string> names = names_in(read_file(dir + "/topnames.top"));
    EXPECT_EQ(scores.size(), 20u);
    std::vector<table_entry> table;
    for (size_t k = 0; k < 10 && k < names.size() && 2 * k + 1 < scores.size(); ++k) {
        table.push_back({static_cast<int16_t>(scores[2 * k] | (scores[2 * k + 1] << 8)), names[k]});
    }
    return table;
}

}  // namespace

TEST(random_play, every_command_keeps_well_screen_and_counters_sound) {
    const unsigned seed = soak_seed();
    play_run run;
    run.rng.seed(seed);
    run.budget = soak_keys();
    run.dir = make_scratch_folder();
    copy_game_art(run.dir);
    fill_stone_tables(run.game);
    play_totals& totals = run.totals;

    while (totals.keys < run.budget) {
        const std::string fault = play_one_game(run);
        std::string keys_before;
        for (const int k : run.recent) {
            keys_before += std::to_string(k) + " ";
        }
        ASSERT_EQ(fault, "") << "game " << totals.games << ", key " << totals.keys << ", seed "
                             << seed << "; the last keys: " << keys_before;
        for (const auto& line : headless_log()) {
            totals.bytes_read += line.rfind("key ", 0) == 0 ? 1 : 0;
        }
        totals.lines += run.game.lines;
        totals.best_score = std::max<int>(totals.best_score, run.game.score);
        totals.top_level = std::max<int>(totals.top_level, run.game.level);
    }
    // The commands, pauses among them, read exactly the bytes they were given.
    EXPECT_EQ(totals.bytes_read, totals.bytes);
    EXPECT_GT(totals.pauses, 0);
    EXPECT_GT(totals.lines, 0) << "no game removed a line: the keys tested too little";
    std::filesystem::remove_all(run.dir);
    std::printf(
        "random play: %ld keys, %ld games, %ld stones, %ld lines, %ld pauses, best score %d, "
        "highest level %d, seed %u\n",
        totals.keys, totals.games, totals.stones, totals.lines, totals.pauses, totals.best_score,
        totals.top_level, seed);
}

TEST(random_play, whole_games_with_restarts_keep_the_top_ten_files_whole) {
    const unsigned seed = soak_seed() + 1;
    std::mt19937 rng(seed);
    const std::string dir = make_scratch_folder();
    copy_game_art(dir);
    const long budget = soak_keys();
    long keys = 0;
    long games = 0;
    long runs = 0;
    long exits = 0;
    long keys_read = 0;
    std::vector<table_entry> before;  // empty: no files yet
    std::uniform_int_distribution<int> games_per_run(1, 6);
    std::uniform_int_distribution<int> keys_per_game(50, 700);
    std::uniform_int_distribution<int> percent(0, 99);
    while (keys < budget) {
        const int planned = games_per_run(rng);
        const bool with_exit = percent(rng) < 5;
        const int exit_game = std::uniform_int_distribution<int>(0, planned - 1)(rng);
        std::string script = "<space><space>";
        for (int g = 0; g < planned; ++g) {
            script += game_script(rng, keys_per_game(rng), with_exit && g == exit_game,
                                  g + 1 == planned ? 'e' : 'r', keys);
        }
        headless_options options;
        options.dir = dir;
        options.script = script_of(script);
        options.ticks = 3 + percent(rng) % 10;
        options.start_time = 1000000 + static_cast<int32_t>(rng() % 100000);
        const int status = run_headless_game(options);
        ++runs;
        ASSERT_EQ(status, 0) << "run " << runs << ", seed " << seed;
        long started = 0;
        for (const auto& line : headless_log()) {
            started += line == "mode 19" ? 1 : 0;
        }
        // An "X" ends the program if it meets a game in play; on any other
        // screen it is ignored.
        if (with_exit) {
            EXPECT_GE(started, exit_game + 1) << "run " << runs;
            EXPECT_LE(started, planned) << "run " << runs;
            exits += started < planned ? 1 : 0;
        } else {
            EXPECT_EQ(started, planned) << "run " << runs;
        }
        for (const auto& line : headless_log()) {
            keys_read += line.rfind("key ", 0) == 0 ? 1 : 0;
        }
        games += started;
        if (!file_exists(dir + "/topscore.top")) {
            EXPECT_FALSE(file_exists(dir + "/topnames.top"));
            continue;
        }
        const std::vector<table_entry> after = table_in(dir);
        ASSERT_EQ(after.size(), 10u) << "run " << runs;
        for (size_t k = 1; k < after.size(); ++k) {
            EXPECT_GE(after[k - 1].score, after[k].score) << "run " << runs << ", place " << k;
        }
        // The old entries keep their order; the new ones are put between
        // them, and only the lowest old ones fall off the end.
        size_t kept = 0;
        size_t inserted = 0;
        for (const auto& entry : after) {
            if (kept < before.size() && entry == before[kept]) {
                ++kept;
            } else {
                ++inserted;
            }
        }
        if (!before.empty()) {
            EXPECT_EQ(kept + inserted, 10u);
            EXPECT_EQ(kept, 10u - inserted) << "an entry of the table was lost, run " << runs;
        }
        before = after;
    }
    EXPECT_GT(games, runs);
    std::filesystem::remove_all(dir);
    std::printf(
        "whole games: %ld keys in %ld runs (%ld read by the game), %ld games, %ld runs left by "
        "X, seed %u\n",
        keys, runs, keys_read, games, exits, seed);
}
