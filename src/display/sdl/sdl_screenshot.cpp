// The F12 screenshot: the screen enlarged 5 x 6 into an indexed PNG in the
// current folder, with the colour registers as its palette.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/machine.h"
#include "display/png/png_write.h"
#include "display/sdl/screenshot_image.h"
#include "display/sdl/sdl_window.h"

void save_screenshot() {
    static uint8_t screen[320 * 200];
    static uint8_t registers[768];
    static uint8_t palette[768];
    static std::vector<uint8_t> shot(static_cast<size_t>(shot_width) * shot_height);
    copy_registers(registers);
    copy_screen(screen);
    enlarge_for_shot(screen, shot.data());
    registers_to_rgb8(registers, palette);
    std::string path = reserve_shot_name(".");
    std::string error;
    if (path.empty()) {
        std::fprintf(stderr, "zantik: no free screenshot name in the current folder\n");
    } else if (!write_indexed_png(path, shot_width, shot_height, shot.data(), palette, error)) {
        std::fprintf(stderr, "zantik: cannot save %s: %s\n", path.c_str(), error.c_str());
        std::remove(path.c_str());
    }
}
