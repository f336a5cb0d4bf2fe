// The F12 screenshot: the screen enlarged 5 x 6 into an indexed PNG with
// the colour registers as its palette, in the shots' folder. What became
// of it is told on standard output or standard error and, for two
// seconds, in the window's title.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/backends/sdl/sdl_window.h"
#include "display/backends/window/screenshot_image.h"
#include "display/backends/window/shot_folder.h"
#include "display/file_system/file_system.h"
#include "display/files/game_folder.h"
#include "display/formats/png/png_write.h"
#include "display/formats/whole_file.h"
#include "display/platform/machine.h"

namespace {

constexpr auto title_time = std::chrono::seconds(2);
// A line of the game's (report_problem) stays longer: it is read, not glanced at.
constexpr auto report_time = std::chrono::seconds(5);

// An unset variable reads as an empty string, so callers need only one test for both cases.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

shot_surroundings shot_surroundings_of_process() {
    shot_surroundings surroundings;
    const game_folders& folders = current_game_folders();
    surroundings.game_folder = own_folder_path();
    surroundings.game_folder_holds_the_art = folders.own_holds_the_art;
    surroundings.system_pictures = system_pictures_folder();
    surroundings.home = environment("HOME");
    if (surroundings.home.empty())
        surroundings.home = home_folder_of_account();
    // The home folder must be settled before this point, as the fallback is built on it: with home
    // /home/a and the variable unset or relative, config becomes /home/a/.config. Without a home
    // it stays empty and no file is read.
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/')
        config = surroundings.home.empty() ? "" : surroundings.home + "/.config";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!config.empty() && read_whole_file(config + "/user-dirs.dirs", bytes, error))
        surroundings.user_dirs.assign(bytes.begin(), bytes.end());
    return surroundings;
}

// The folder and every missing one above it; false with errno and the
// folder that could not be made.
bool make_shot_folders(const std::string& folder, std::string& failed) {
    // The search starts at 1 to pass over a leading slash. For /a/b the rounds try /a, then, with
    // at at npos, the whole /a/b, and the loop ends there.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string partial = folder.substr(0, at);
        // EEXIST is let through because another process may make the folder between the test and
        // the call. A plain file of that name gets through too, and is caught by a later round or
        // by the check after the loop.
        if (!is_folder(partial) && !make_folder(partial) && errno != EEXIST) {
            failed = partial;
            return false;
        }
        if (at == std::string::npos)
            break;
    }
    // No call has failed here, so errno is set by hand for the caller, which builds its message
    // from it.
    if (!is_folder(folder)) {
        failed = folder;
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::string cannot_save(const std::string& folder, const std::string& why) {
    const std::string line =
        "zantik: cannot save a screenshot in " + path_as_shown(folder) + ": " + why;
    std::fprintf(stderr, "%s\n", line.c_str());
    return line;
}

}  // namespace

bool make_the_shot_folder(std::string& folder, std::string& why) {
    folder = choose_shot_folder(shot_surroundings_of_process());
    std::string failed;
    if (make_shot_folders(folder, failed))
        return true;
    // Copied first, since building the message may itself change errno.
    const int error = errno;
    why = "cannot make " + path_as_shown(failed) + ": " + std::strerror(error);
    return false;
}

// Returns the line it printed, success or failure, so that it can also go into the title. The
// static buffers are shared between calls, so two calls must not overlap.
std::string save_screenshot() {
    static uint8_t screen[screen_size];
    static uint8_t registers[register_block_size];
    static uint8_t palette[register_block_size];
    static std::vector<uint8_t> shot(static_cast<size_t>(shot_width) * shot_height);
    copy_registers(registers);
    copy_screen(screen);
    enlarge_for_shot(screen, shot.data());
    registers_to_rgb8(registers, palette);
    std::string folder;
    std::string why;
    if (!make_the_shot_folder(folder, why))
        return cannot_save(folder, why);
    // Cleared so that an older error is not taken for this call's: an empty path with errno still
    // 0 is reported as no free name.
    errno = 0;
    const std::string path = reserve_shot_name(folder);
    if (path.empty()) {
        const int error = errno;
        return cannot_save(folder, error == EEXIST || error == 0 ? "every name up to 9999 is taken"
                                                                 : std::strerror(error));
    }
    std::string error;
    if (!write_indexed_png(path, shot_width, shot_height, shot.data(), palette, error)) {
        // A failed write must not leave a broken picture under the reserved name.
        remove_file(path);
        return cannot_save(folder, error);
    }
    const std::string line = "zantik: saved " + path_as_shown(path);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return line;
}

void show_in_title(window_parts& parts, const std::string& line) {
    SDL_SetWindowTitle(parts.window, line.c_str());
    parts.title_until = steady::now() + title_time;
    parts.title_shown = true;
}

void show_report_in_title(window_parts& parts) {
    std::string line;
    {
        // The swap empties the shared report, so each line is shown once; the lock is released
        // before SDL is called.
        std::lock_guard<std::mutex> guard(threads().report_lock);
        line.swap(threads().report);
    }
    if (line.empty())
        return;
    SDL_SetWindowTitle(parts.window, ("zantik: " + line).c_str());
    parts.title_until = steady::now() + report_time;
    parts.title_shown = true;
}

// Returns the milliseconds until the title is due back, by which the main loop shortens its wait,
// or -1 when nothing is pending.
int restore_title_when_due(window_parts& parts) {
    if (!parts.title_shown)
        return -1;
    const auto now = steady::now();
    if (now >= parts.title_until) {
        SDL_SetWindowTitle(parts.window, parts.title.c_str());
        parts.title_shown = false;
        return -1;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(parts.title_until - now).count();
    // The cast rounds down, so 0.4 ms left would give 0 and the loop would spin; one more makes it
    // wake after the deadline.
    return static_cast<int>(left) + 1;
}
