// How the tests' aiming players rate a well after a stone has come to
// rest, to choose where the next one goes.
#pragma once

#include <cstdlib>

#include "game/game_state.h"

// The rows of the well that are full.
inline int full_rows(const well_cells& well) {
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
inline int rating_of(const well_cells& well) {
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
