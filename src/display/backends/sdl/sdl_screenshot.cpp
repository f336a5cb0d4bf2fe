// The F12 screenshot: the screen enlarged 5 x 6 into an indexed PNG in the
// current folder, with the colour registers as its palette. Where it went
// is told on standard output and, for two seconds, in the window's title.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/backends/sdl/screenshot_image.h"
#include "display/backends/sdl/sdl_window.h"
#include "display/formats/png/png_write.h"
#include "display/platform/machine.h"

namespace {

constexpr auto title_time = std::chrono::seconds(2);
// A line of the game's (report_problem) stays longer: it is read, not glanced at.
constexpr auto report_time = std::chrono::seconds(5);

std::string current_folder() {
    char here[4096];
    return getcwd(here, sizeof here) != nullptr ? std::string(here) : std::string(".");
}

}  // namespace

std::string save_screenshot() {
    static uint8_t screen[screen_size];
    static uint8_t registers[register_block_size];
    static uint8_t palette[register_block_size];
    static std::vector<uint8_t> shot(static_cast<size_t>(shot_width) * shot_height);
    copy_registers(registers);
    copy_screen(screen);
    enlarge_for_shot(screen, shot.data());
    registers_to_rgb8(registers, palette);
    const std::string folder = current_folder();
    std::string path = reserve_shot_name(folder);
    std::string error;
    if (path.empty()) {
        std::fprintf(stderr, "zantik: no free screenshot name in %s\n", folder.c_str());
        return "";
    }
    if (!write_indexed_png(path, shot_width, shot_height, shot.data(), palette, error)) {
        std::fprintf(stderr, "zantik: cannot save %s: %s\n", path.c_str(), error.c_str());
        std::remove(path.c_str());
        return "";
    }
    std::printf("zantik: saved %s\n", path.c_str());
    std::fflush(stdout);
    return path;
}

void show_saved_in_title(window_parts& parts, const std::string& path) {
    SDL_SetWindowTitle(parts.window, ("zantik: saved " + path).c_str());
    parts.title_until = steady::now() + title_time;
    parts.title_shown = true;
}

void show_report_in_title(window_parts& parts) {
    std::string line;
    {
        std::lock_guard<std::mutex> guard(shared().report_lock);
        line.swap(shared().report);
    }
    if (line.empty())
        return;
    SDL_SetWindowTitle(parts.window, ("zantik: " + line).c_str());
    parts.title_until = steady::now() + report_time;
    parts.title_shown = true;
}

int restore_title_when_due(window_parts& parts) {
    if (!parts.title_shown)
        return -1;
    const auto now = steady::now();
    if (now >= parts.title_until) {
        SDL_SetWindowTitle(parts.window, "zantik");
        parts.title_shown = false;
        return -1;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(parts.title_until - now).count();
    return static_cast<int>(left) + 1;
}
