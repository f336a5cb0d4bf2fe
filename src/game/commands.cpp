// The player's commands. Every byte is compared exactly, in a fixed order,
// so upper and lower case are different commands and at most one command
// acts on a byte.
#include "game/commands.h"

#include "display/screens/panel.h"
#include "display/screens/recolour.h"
#include "display/services.h"
#include "game/measure_speed.h"
#include "game/points_and_levels.h"
#include "game/score.h"
#include "game/well.h"

namespace {

// Falls row by row without a wait, each row drawn and worth 1 point (2 for
// a new stone), until the row below is blocked.
key_outcome drop_stone(game_state& game) {
    while (fall_one_row(game)) {
        add_points(game, 1);
        if (is_new_stone(game)) {
            add_points(game, 1);
        }
    }
    return key_outcome::locked_now;
}

// Everything stops until the next "p"; the text cells it used stay blank.
void pause_game() {
    set_text_colour(58);
    set_text_position(3, 16);
    output_text("PAUSE");
    while (read_key() != 'p') {
    }
    set_text_position(3, 16);
    output_text("     ");
}

void skip_level(game_state& game) {
    if (game.level >= 10) {
        return;
    }
    raise_level(game);
    draw_level_figure(game.level);
}

void turn_stone(game_state& game) {
    stone_matrix turned{};
    rotate_stone(game.current_matrix, turned);
    if (stone_collides(game.stone_x, game.stone_y, turned, game.well) == 1) {
        return;
    }
    erase_stone(game.stone_x, game.stone_y, game.current_matrix);
    game.current_matrix = turned;
    draw_falling_stone(game);
}

}  // namespace

key_outcome handle_key(game_state& game) {
    const uint8_t key = game.last_key;
    if (key == 'X') {
        return key_outcome::quit;
    }
    if (key == 't') {
        return key_outcome::game_over;
    }
    // A refused move ends the command at once.
    const int move = key == '4' ? -1 : key == '6' ? 1 : 0;
    game.stone_x = static_cast<int16_t>(game.stone_x + move);
    if (stone_collides(game.stone_x, game.stone_y, game.current_matrix, game.well) == 1) {
        game.stone_x = static_cast<int16_t>(game.stone_x - move);
        return key_outcome::go_on;
    }
    if (move != 0) {
        erase_stone(game.stone_x - move, game.stone_y, game.current_matrix);
        draw_falling_stone(game);
        return key_outcome::go_on;
    }
    switch (key) {
        case '2':
            return drop_stone(game);
        case 'n':
            game.next_shown = static_cast<int16_t>(-game.next_shown);
            show_option(game.next_shown, 2);
            break;
        case 'b':
            game.beep_on = static_cast<int16_t>(-game.beep_on);
            show_option(game.beep_on, 3);
            break;
        case 's':
            game.new_stones_on = static_cast<int16_t>(-game.new_stones_on);
            show_option(game.new_stones_on, 1);
            game.stone_choices =
                game.stone_choices == standard_stone_count ? stone_count : standard_stone_count;
            break;
        case 'p':
            pause_game();
            break;
        case 'A':
            measure_speed();
            game.fall_delay = 10 * speed_count - (game.level - 1) * speed_count;
            break;
        case '+':
            skip_level(game);
            break;
        case ' ':
        case 13:
        case '5':
            turn_stone(game);
            break;
        default:
            break;
    }
    return key_outcome::go_on;
}
