// Internal state of the services that is not memory a presenter reads:
// colours, text position, the random state. Only the services use it.
#pragma once

#include <cstdint>

#include "display/platform/machine_sizes.h"

struct service_state {
    int drawing_colour = 0;
    int text_colour = 15;
    int text_row = 1;
    int text_column = 1;
    uint32_t random_state = 0;
};

service_state& service_state_of_machine();
void note_machine_change();

inline bool on_screen(int x, int y) {
    return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
}
