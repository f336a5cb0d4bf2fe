// The top ten's two screens.
#pragma once

#include "scores/high_scores.h"

// When the score places: the congratulations, the name entry and the save.
void enter_high_score(high_score_table& table, int score);
// Shows the table; returns the key that answered the prompt: 'e' or 'r'.
int show_top_ten(const high_score_table& table);
