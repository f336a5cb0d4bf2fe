// Points and levels: the landing points of every lock, the lines it
// fills, the level rule and the panel's new figures.
#include "game/points_and_levels.h"

#include "display/screens/panel.h"
#include "display/services.h"
#include "game/lines.h"
#include "game/measure_speed.h"
#include "game/score.h"

void raise_level(game_state& game) {
    game.level_lines = static_cast<int16_t>(game.level_lines - 10);
    game.level = static_cast<int16_t>(game.level + 1);
    game.fall_delay -= speed_count;
}

void finish_stone(game_state& game) {
    const int landing = game.next_shown == 1 ? 3 : 5;
    add_points(game, landing);
    if (is_new_stone(game)) {
        add_points(game, landing);
    }
    clear_full_lines(game);
    if (game.level_lines >= 10) {
        raise_level(game);
    }
    if (game.level > 10) {
        game.level = static_cast<int16_t>(game.level - 1);
        game.fall_delay += speed_count;
    }
    set_colour(0);
    draw_rectangle(filled, 230, 107, 280, 138);
    draw_panel_figures(game.score, game.lines, game.level);
}
