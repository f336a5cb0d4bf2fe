// The record of one run, owned by zantik_main, and the types it is made of.
#pragma once

#include <array>
#include <cstdint>

#include "scores/high_scores.h"

// A stone: 4 x 4 cells [row][column], 1 where it has a square.
using stone_matrix = std::array<std::array<int16_t, 4>, 4>;

// The well: 14 columns x 23 rows [column][row]; columns 0, 1, 12, 13 are
// walls, row 22 the floor, 1 = occupied.
constexpr int well_columns = 14;
constexpr int well_rows = 23;
using well_cells = std::array<std::array<int16_t, well_rows>, well_columns>;

// Stones 0 to 6 are the standard ones, 7 to 13 the new five-square ones.
constexpr int standard_stone_count = 7;
constexpr int stone_count = 14;
constexpr int first_new_stone = standard_stone_count;

// What handle_key tells the fall loop.
enum class key_outcome { go_on, locked_now, game_over, quit };

struct game_state {
    well_cells well{};
    std::array<stone_matrix, stone_count> stone_shapes{};
    std::array<int16_t, stone_count> stone_colours{};
    int16_t current_index = 0;
    stone_matrix current_matrix{};
    int16_t next_index = 0;
    int16_t stone_x = 0;
    int16_t stone_y = 0;
    int16_t score = 0;
    int16_t lines = 0;
    int16_t level = 1;
    int16_t level_lines = 0;
    int32_t fall_delay = 0;  // poll units per fall step; a poll counts 2
    int16_t next_shown = 1;
    int16_t beep_on = -1;
    int16_t new_stones_on = -1;
    int16_t stone_choices = standard_stone_count;
    int16_t intro_shown = 0;
    uint8_t last_key = 0;
    high_score_table high_scores{};
};

// Stones 7 to 13 are the five-square new stones, which score twice.
inline bool is_new_stone(const game_state& game) {
    return game.current_index >= first_new_stone;
}
