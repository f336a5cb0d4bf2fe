// The stone loop. A fall step is counted in keyboard polls, never read
// from the clock: fall_delay poll units, two per poll, where fall_delay is
// (11 - level) x speed_count and speed_count is how many fixed busy passes
// fit into one clock second.
#include "game/stone_loop.h"

#include "display/services.h"
#include "game/commands.h"
#include "game/points_and_levels.h"
#include "game/well.h"

namespace {

void lock_and_finish(game_state& game) {
    lock_stone(game.stone_x, game.stone_y, game.current_matrix, game.well);
    finish_stone(game);
}

}  // namespace

key_outcome run_stone(game_state& game) {
    game.stone_x = 5;
    game.stone_y = 0;
    game.current_index = game.next_index;
    game.next_index = static_cast<int16_t>(random_number() % game.stone_choices);
    game.current_matrix = game.stone_shapes[game.current_index];
    if (game.next_shown == 1) {
        draw_stone(game.next_index, next_box_x, next_box_y, game.stone_shapes[game.next_index],
                   game.stone_colours);
    }
    if (stone_collides(game.stone_x, game.stone_y, game.current_matrix, game.well) == 1) {
        return key_outcome::game_over;
    }
    draw_falling_stone(game);
    for (;;) {
        for (int32_t polls = 0; polls < game.fall_delay; polls += 2) {
            if (key_waiting()) {
                game.last_key = static_cast<uint8_t>(read_key());
                const key_outcome outcome = handle_key(game);
                if (outcome == key_outcome::locked_now) {
                    lock_and_finish(game);
                    return key_outcome::go_on;
                }
                if (outcome != key_outcome::go_on) {
                    return outcome;
                }
            }
        }
        if (!fall_one_row(game)) {
            lock_and_finish(game);
            return key_outcome::go_on;
        }
    }
}
