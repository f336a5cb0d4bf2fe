// The program from start to end: one game after another until End or "X".
#include "game/game_main.h"

#include "display/screens/pictures.h"
#include "display/screens/screens.h"
#include "display/services.h"
#include "game/game_state.h"
#include "game/measure_speed.h"
#include "game/stone_loop.h"
#include "game/well.h"
#include "scores/high_scores.h"
#include "scores/top_ten_screens.h"

void start_new_game(game_state& game) {
    reset_well(game.well);
    game.current_index = 0;
    game.current_matrix = stone_matrix{};
    game.next_index = 0;
    game.stone_x = 0;
    game.stone_y = 0;
    game.level = 1;
    game.score = 0;
    game.lines = 0;
    game.level_lines = 0;
    game.next_shown = 1;
    // Options are 1 or -1 because the key commands flip them by negation; a 0 would never change.
    game.beep_on = -1;
    game.new_stones_on = -1;
    game.stone_choices = standard_stone_count;
    game.fall_delay = 0;
    game.last_key = 0;
}

namespace {

// Plays one game; true when the player chose Restart.
bool play_game(game_state& game) {
    start_new_game(game);
    set_video_mode(graphics_mode);
    set_palette_black();
    if (game.intro_shown != 1) {
        show_intro();
    }
    draw_game_screen(game.beep_on, game.new_stones_on, game.score, game.lines, game.level);
    seed_random(current_time() & 0xFFFF);
    // New stones start off, so the first draw is limited to indices 0 to 6.
    game.next_index = static_cast<int16_t>(random_number() % standard_stone_count);
    measure_speed();
    // Must follow measure_speed, which sets speed_count. Level 1 waits 10 counts per fall step and
    // each level takes one off, so level 3 waits 8.
    game.fall_delay = 10 * speed_count;
    fade_palette(palette_file, +1);

    key_outcome outcome = key_outcome::go_on;
    while (outcome == key_outcome::go_on) {
        outcome = run_stone(game);
    }
    // Quitting skips the score entry and the top ten, and ends the loop in zantik_main.
    if (outcome == key_outcome::quit) {
        return false;
    }
    note_game_score(game.score);
    show_game_over();
    enter_high_score(game.high_scores, game.score);
    return show_top_ten(game.high_scores) == 'r';
}

}  // namespace

// One game_state serves all games of the run; the stone tables and the high scores are filled once
// here because start_new_game leaves them alone. Both ways out of the loop reach the same fade,
// save and return to text mode.
void zantik_main() {
    game_state game;
    fill_stone_tables(game);
    load_high_scores(game.high_scores);
    game.intro_shown = 0;
    while (play_game(game)) {
        fade_palette(palette_file, -1);
        game.intro_shown = 1;
    }
    fade_palette(palette_file, -1);
    save_before_end(game.high_scores);
    set_video_mode(text_mode);
}
