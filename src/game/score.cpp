// The score, a 16-bit number that saturates.
#include "game/score.h"

void add_points(game_state& game, int points) {
    const int total = game.score + points;
    game.score = static_cast<int16_t>(total > 32767 ? 32767 : total);
}
