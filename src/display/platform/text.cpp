// Text in 8 x 8 cells on the 40 x 25 grid of the graphics screen, and the
// line input that echoes into it.
#include <algorithm>
#include <cstdint>

#include "display/backend.h"
#include "display/platform/font.h"
#include "display/platform/machine.h"
#include "display/platform/processor_costs.h"
#include "display/platform/service_state.h"
#include "display/recording/replay.h"
#include "display/services.h"

namespace {

void paint_cell(int row, int column, unsigned char c, int colour) {
    const uint8_t* rows = glyph_rows(c);
    auto& screen = machine().screen;
    const int x0 = 8 * (column - 1);
    const int y0 = 8 * (row - 1);
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            const bool lit = (rows[j] & (0x80 >> i)) != 0;
            screen[(y0 + j) * screen_width + x0 + i].store(lit ? static_cast<uint8_t>(colour) : 0,
                                                           std::memory_order_relaxed);
        }
    }
}

// What a character costs the emulated processor: finding its glyph, then
// its 64 pixels written (processor_costs.h).
constexpr int32_t character_cost = character_steps + 64 * pixel_write_steps;

// Moves the whole screen up by one text row and clears the bottom row:
// every pixel read and written again. Returns its cost in steps.
int32_t scroll_up() {
    auto& screen = machine().screen;
    for (int i = 0; i < screen_width * (screen_height - 8); ++i) {
        screen[i].store(screen[i + 8 * screen_width].load(std::memory_order_relaxed),
                        std::memory_order_relaxed);
    }
    for (int i = screen_width * (screen_height - 8); i < screen_width * screen_height; ++i) {
        screen[i].store(0, std::memory_order_relaxed);
    }
    return screen_width * (screen_height - 8) * pixel_read_steps + screen_size * pixel_write_steps;
}

// Returns the cost of a scroll, 0 when none was needed.
int32_t next_row(service_state& state) {
    state.text_column = 1;
    if (state.text_row >= text_rows) {
        return scroll_up();
    }
    ++state.text_row;
    return 0;
}

}  // namespace

void set_text_position(int row, int column) {
    auto& state = service_state_of_machine();
    state.text_row = std::clamp(row, 1, text_rows);
    state.text_column = std::clamp(column, 1, text_columns);
}

// The text position may stand one column past the grid after a character
// in column 40; the next character then goes to column 1 of the next row.
void output_text(const char* text) {
    auto& state = service_state_of_machine();
    int64_t cost = service_call_steps;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == 10) {
            cost += next_row(state);
        } else if (c == 13) {
            state.text_column = 1;
        } else {
            if (state.text_column > text_columns) {
                cost += next_row(state);
            }
            paint_cell(state.text_row, state.text_column, c, state.text_colour);
            ++state.text_column;
            cost += character_cost;
        }
    }
    note_machine_change();
    backend_run_steps(static_cast<int32_t>(std::min<int64_t>(cost, INT32_MAX)));
}

namespace {

// Line editing for read_line: takes back the last echoed character.
void erase_last_text_cell() {
    auto& state = service_state_of_machine();
    if (state.text_column > 1) {
        --state.text_column;
    } else if (state.text_row > 1) {
        --state.text_row;
        state.text_column = text_columns;
    } else {
        return;
    }
    paint_cell(state.text_row, state.text_column, ' ', state.text_colour);
    note_machine_change();
    backend_run_steps(character_cost);
}

// A key of the line input, with its cost (processor_costs.h).
int read_line_key() {
    const int key = answered_read_line_key() & 255;
    backend_run_steps(key_read_steps);
    return key;
}

}  // namespace

// read_line takes whole lines up to Enter and keeps nothing back, so no
// earlier line can have left characters unread.
void discard_line_input() {}

// Echoes printable characters from the text position in the text colour;
// Backspace takes the last one back; a full buffer takes no more; extended
// keys (0 and a code) and other control bytes are not part of a line.
void read_line(char* buffer, int size) {
    int length = 0;
    for (;;) {
        const int key = read_line_key();
        if (key == 13) {
            break;
        }
        if (key == 0) {
            read_line_key();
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
