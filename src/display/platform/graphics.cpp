// Drawing services: the video mode, the colour registers, rectangles,
// pixels, image copies.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "display/backend.h"
#include "display/platform/machine.h"
#include "display/platform/processor_costs.h"
#include "display/platform/service_state.h"
#include "display/services.h"

namespace {

// Each returns the pixels it wrote, for the cost of the call.
int store_pixel(int x, int y, int colour) {
    // Dropping the pixel here keeps the index below inside the array, and the 0 keeps it out of
    // the caller's count.
    if (!on_screen(x, y)) {
        return 0;
    }
    machine().screen[y * screen_width + x].store(static_cast<uint8_t>(colour),
                                                 std::memory_order_relaxed);
    return 1;
}

int fill_span(int x1, int x2, int y, int colour) {
    if (y < 0 || y >= screen_height) {
        return 0;
    }
    // Clamping both ends lets a span wholly off one side end up with x1 > x2 and write nothing:
    // 400..500 becomes 400..319, while -5..3 becomes 0..3 and writes 4 pixels.
    x1 = std::max(x1, 0);
    x2 = std::min(x2, screen_width - 1);
    int written = 0;
    for (int x = x1; x <= x2; ++x) {
        written += store_pixel(x, y, colour);
    }
    return written;
}

// A drawing call takes its emulated time once it is done (processor_costs.h):
// the call, and the pixels it wrote to and read from the screen.
void charge_drawing(int64_t written, int64_t read = 0, int64_t buffer_bytes = 0) {
    // A filled 8 x 8 cell fully on the screen costs 100 + 64 * 16 = 1124 steps; a call clipped
    // away entirely still costs 100.
    backend_run_steps(static_cast<int32_t>(service_call_steps + written * pixel_write_steps +
                                           read * pixel_read_steps +
                                           buffer_bytes * buffer_byte_steps));
}

}  // namespace

// The graphics mode starts with a cleared screen; the text mode leaves the graphics memory
// as it was (the window closes, the headless runner keeps its final shot).
void set_video_mode(int mode) {
    // Clearing also resets the text position and charges 100 + 64 000 * 16 = 1 024 100 steps, all
    // before the back end is told of the mode.
    if (mode == graphics_mode) {
        clear_screen();
    }
    backend_set_video_mode(mode);
}

void remap_palette(int index, int32_t colour) {
    if (index < 0 || index > 255) {
        return;
    }
    auto& regs = machine().registers;
    // Red is the lowest byte of colour, then green, then blue, each cut to 6 bits: index 2 with
    // 0x3F0100 stores 0, 1, 63 in registers 6, 7, 8.
    regs[3 * index].store(colour & 63, std::memory_order_relaxed);
    regs[3 * index + 1].store((colour >> 8) & 63, std::memory_order_relaxed);
    regs[3 * index + 2].store((colour >> 16) & 63, std::memory_order_relaxed);
    note_machine_change();
}

// The block must hold 768 bytes. Unlike remap_palette, a full load is also reported to the back
// end, once the values are stored and the change is counted.
void write_colour_registers(const uint8_t* block) {
    auto& regs = machine().registers;
    for (int i = 0; i < register_block_size; ++i) {
        regs[i].store(block[i] & 63, std::memory_order_relaxed);
    }
    note_machine_change();
    backend_registers_loaded();
}

void set_colour(int c) {
    service_state_of_machine().drawing_colour = c & 255;
}

void set_text_colour(int c) {
    service_state_of_machine().text_colour = c & 255;
}

void draw_rectangle(int kind, int x1, int y1, int x2, int y2) {
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    const int colour = service_state_of_machine().drawing_colour;
    int written = 0;
    if (kind == filled) {
        // Clamping the rows first spares the loop from running through rows that would draw
        // nothing.
        for (int y = std::max(y1, 0); y <= std::min(y2, screen_height - 1); ++y) {
            written += fill_span(x1, x2, y, colour);
        }
    } else {
        // Each side is clipped by itself, so a side off the screen vanishes instead of moving to
        // the edge. An 8 x 8 outline counts 32 writes for 28 places.
        written += fill_span(x1, x2, y1, colour);
        written += fill_span(x1, x2, y2, colour);
        for (int y = std::max(y1, 0); y <= std::min(y2, screen_height - 1); ++y) {
            written += store_pixel(x1, y, colour);
            written += store_pixel(x2, y, colour);
        }
    }
    note_machine_change();
    charge_drawing(written);
}

void set_pixel(int x, int y) {
    const int written = store_pixel(x, y, service_state_of_machine().drawing_colour);
    // The counter's release store follows the pixel's store, so a thread that acquires the new
    // count also sees the pixel.
    note_machine_change();
    charge_drawing(written);
}

int get_pixel(int x, int y) {
    if (!on_screen(x, y)) {
        charge_drawing(0);
        return 0;
    }
    const int colour = machine().screen[y * screen_width + x].load(std::memory_order_relaxed);
    charge_drawing(0, 1);
    return colour;
}

void clear_screen() {
    for (auto& pixel : machine().screen) {
        pixel.store(0, std::memory_order_relaxed);
    }
    auto& state = service_state_of_machine();
    state.text_row = 1;
    state.text_column = 1;
    note_machine_change();
    charge_drawing(screen_size);
}

// Both corners are included, in either order: (0, 0) to (7, 7) needs 4 + 64 = 68 bytes, exactly
// what get_image fills.
int image_size(int x1, int y1, int x2, int y2) {
    const int width = std::abs(x2 - x1) + 1;
    const int height = std::abs(y2 - y1) + 1;
    return 4 + width * height;
}

void get_image(int x1, int y1, int x2, int y2, uint8_t* buffer) {
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    const int width = x2 - x1 + 1;
    const int height = y2 - y1 + 1;
    // The header holds width and height, low byte first, as put_image reads them: a width of 320
    // is stored as 64, 1.
    buffer[0] = static_cast<uint8_t>(width & 255);
    buffer[1] = static_cast<uint8_t>(width >> 8);
    buffer[2] = static_cast<uint8_t>(height & 255);
    buffer[3] = static_cast<uint8_t>(height >> 8);
    uint8_t* out = buffer + 4;
    int64_t read = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            // A place off the screen still takes a byte, 0, so rows keep their full width; it
            // costs the buffer byte but no screen read.
            const bool shown = on_screen(x, y);
            *out++ =
                shown ? machine().screen[y * screen_width + x].load(std::memory_order_relaxed) : 0;
            read += shown ? 1 : 0;
        }
    }
    charge_drawing(0, read, out - buffer);
}

void put_image(int x, int y, const uint8_t* buffer) {
    const int width = buffer[0] | (buffer[1] << 8);
    const int height = buffer[2] | (buffer[3] << 8);
    const uint8_t* in = buffer + 4;
    int64_t written = 0;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            // The input advances even for a clipped pixel, which keeps the rest in place. Colour 0
            // is drawn like any other.
            written += store_pixel(x + i, y + j, *in++);
        }
    }
    note_machine_change();
    charge_drawing(written, 0, in - buffer);
}
