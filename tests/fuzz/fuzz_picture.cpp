// draw_picture on any bytes. The input is the picture's position (two
// 16-bit little-endian words, x then y) followed by the file. Every pixel
// outside the announced rectangle keeps the screen's colour, and inside it
// exactly the pixels whose words the file holds in full are drawn, clipped
// at the screen's edges.
#include <cstdint>

#include "display/platform/machine.h"
#include "display/screens/pictures.h"
#include "display/services.h"
#include "fuzz_support.h"

namespace {

constexpr int background = 7;
constexpr size_t header = 1540;

FUZZ_CHECKING int word_at(const uint8_t* data) {
    return static_cast<int16_t>(data[0] | (data[1] << 8));
}

FUZZ_CHECKING void fill_screen(int colour) {
    for (auto& pixel : machine().screen) {
        pixel.store(static_cast<uint8_t>(colour), std::memory_order_relaxed);
    }
}

// The colour the pixel at (px, py) must have after the picture is drawn
// at (x, y) from `file`.
FUZZ_CHECKING int expected_pixel(const uint8_t* file, size_t size, int x, int y, int px, int py) {
    if (size < header) {
        return background;
    }
    const int width = file[1536];
    const int height = file[1538];
    const int i = px - x;
    const int j = py - y;
    if (i < 0 || j < 0 || i >= width || j >= height) {
        return background;
    }
    const size_t word = header + 2 * (static_cast<size_t>(i) * height + j);
    return word + 1 < size ? file[word] : background;
}

FUZZ_CHECKING void check_screen(const uint8_t* file, size_t size, int x, int y) {
    for (int py = 0; py < screen_height; ++py) {
        for (int px = 0; px < screen_width; ++px) {
            const int pixel =
                machine().screen[py * screen_width + px].load(std::memory_order_relaxed);
            if (pixel != expected_pixel(file, size, x, y, px, py)) {
                fuzz_fail("picture pixel differs from the file");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_folder();
    int x = 0;
    int y = 0;
    if (size >= 4) {
        x = word_at(data);
        y = word_at(data + 2);
        data += 4;
        size -= 4;
    }
    write_fuzz_file("fuzz.pic", data, size);
    fill_screen(background);
    draw_picture(x, y, "fuzz.pic");
    check_screen(data, size, x, y);
    return 0;
}
