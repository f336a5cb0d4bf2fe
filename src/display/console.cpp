// Keyboard, bell, clock and random numbers.
#include <cstring>

#include "display/backend.h"
#include "display/empty_steps.h"
#include "display/machine_state.h"
#include "display/services.h"

void erase_last_text_cell();

bool key_waiting() {
    run_empty_steps(poll_steps);
    return backend_key_waiting();
}

int read_key() {
    return backend_read_key() & 255;
}

// read_line takes whole lines up to Enter and keeps nothing back, so no
// earlier line can have left characters unread.
void discard_line_input() {}

// Echoes printable characters from the text position in the text colour;
// Backspace takes the last one back; a full buffer takes no more; extended
// keys (0 and a code) and other control bytes are not part of a line.
void read_line(char* buffer, int size) {
    int length = 0;
    for (;;) {
        const int key = read_key();
        if (key == 13) {
            break;
        }
        if (key == 0) {
            read_key();
        } else if (key == 8) {
            if (length > 0) {
                --length;
                erase_last_text_cell();
            }
        } else if (key >= 32 && key <= 126 && length < size - 1) {
            buffer[length++] = static_cast<char>(key);
            const char echo[2] = {static_cast<char>(key), '\0'};
            output_text(echo);
        }
    }
    if (size > 0) {
        buffer[length] = '\0';
    }
}

void sound_bell() {
    backend_sound_bell();
}

int32_t current_time() {
    return backend_current_time();
}

// The portable generator of the C standard's example, so that a seed
// always gives the same stones.
void seed_random(int seed) {
    service_state_of_machine().random_state = static_cast<uint32_t>(seed) & 0xFFFFu;
}

int random_number() {
    auto& state = service_state_of_machine().random_state;
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}
