// The tests' own picture of the stones and of their squares on the screen,
// written down from how they look, so that the drawing routines can be
// checked against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "test_support.h"

// The fourteen stones: matrix rows top first, '#' a square, and the base
// colour of their squares.
struct known_stone {
    const char* rows[4];
    int base;
};

inline constexpr known_stone known_stones[stone_count] = {
    {{"....", "##..", ".##.", "...."}, 41},  {{"....", ".##.", "##..", "...."}, 188},
    {{"....", "###.", "#...", "...."}, 104}, {{"....", "#...", "###.", "...."}, 167},
    {{"....", "####", "....", "...."}, 62},  {{"....", ".##.", ".##.", "...."}, 125},
    {{"....", ".#..", "###.", "...."}, 83},  {{".#..", "###.", ".#..", "...."}, 20},
    {{"....", ".###", ".##.", "...."}, 209}, {{"....", ".##.", ".###", "...."}, 41},
    {{"....", "..#.", "####", "...."}, 188}, {{"....", ".#..", "####", "...."}, 146},
    {{"....", "#...", "####", "...."}, 83},  {{"....", "#.#.", "###.", "...."}, 104},
};

// True where the stone has a square in matrix row r, column c.
inline bool has_square(const known_stone& stone, int r, int c) {
    return stone.rows[r][c] == '#';
}

// Paints into a screen of 64000 indices the square of well cell (x, y): the
// 10 x 8 pixels from (10x + 72, 8y + 12) in the rings of ring_colour.
inline void paint_square(std::vector<uint8_t>& screen, int x, int y, int base) {
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 10; ++dx) {
            screen[(8 * y + 12 + dy) * 320 + 10 * x + 72 + dx] =
                static_cast<uint8_t>(ring_colour(base, dx, dy));
        }
    }
}

// Paints the squares of a matrix at well position (x, y).
inline void paint_squares(std::vector<uint8_t>& screen, int x, int y, const stone_matrix& matrix,
                          int base) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (matrix[r][c] == 1) {
                paint_square(screen, x + c, y + r, base);
            }
        }
    }
}

// Paints a known stone, unturned, at well position (x, y).
inline void paint_stone(std::vector<uint8_t>& screen, int x, int y, const known_stone& stone) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (has_square(stone, r, c)) {
                paint_square(screen, x + c, y + r, stone.base);
            }
        }
    }
}

// The pixels of the NEXT box (x 230..280, y 107..138) of a screen, row by row.
inline std::vector<uint8_t> next_box_area(const std::vector<uint8_t>& screen) {
    std::vector<uint8_t> area;
    for (int y = 107; y <= 138; ++y) {
        for (int x = 230; x <= 280; ++x) {
            area.push_back(screen[y * 320 + x]);
        }
    }
    return area;
}
