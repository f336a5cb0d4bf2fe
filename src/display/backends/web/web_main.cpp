// The browser edition's main, on the page's thread: it sets up the
// machine and the game's folder (the page mounted it, kept in the
// browser's storage) and starts the game on its worker thread. main then
// returns; the page's own loop presents, reads keys and rings the bell.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "display/backends/shared/paced_game_thread.h"
#include "display/backends/shared/start_time.h"
#include "display/backends/web/web_state.h"
#include "display/file_system/durable_file.h"
#include "display/file_system/file_system.h"
#include "display/formats/whole_file.h"
#include "display/platform/machine.h"
#include "display/services.h"

namespace {

// The page mounts the stored folder here (storage.js); the art is shipped
// in art_folder and copied into it at every start, so that a new edition's
// art replaces the stored one.
constexpr const char* game_folder = "/zantik";
constexpr const char* art_folder = "/art";

bool copy_art() {
    DIR* art = opendir(art_folder);
    if (art == nullptr)
        return false;
    bool ok = true;
    while (const dirent* entry = readdir(art)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string name = entry->d_name;
        std::string copy = std::string(game_folder) + "/" + name;
        std::vector<uint8_t> bytes;
        std::string error;
        write_step failed = write_step::create;
        if (!read_whole_file(std::string(art_folder) + "/" + name, bytes, error)) {
            ok = false;
            continue;
        }
        // Made anew in its place, never renamed there: a rename into the
        // stored folder marks it changed (storage.js), and the art is
        // stored only with the first save.
        remove_file(copy);
        ok = write_durable_file(copy, false, "", false, bytes, failed) && ok;
    }
    closedir(art);
    return ok;
}

// The emulated PC's clock is the calendar's when the game starts; with a
// --start-time, backend_current_time sets it at its first reading.
void run_web_game() {
    const int64_t wall_ns = web().pace.fixed_clock_s >= 0 ? web().pace.fixed_clock_s * 1'000'000'000
                                                          : calendar_now_ns();
    const int status =
        run_paced_game(web().pace, web().keys, std::chrono::steady_clock::now(), wall_ns);
    web().game_status.store(status, std::memory_order_relaxed);
    web().game_done.store(true, std::memory_order_release);
    wake_page(true);
}

// A recording to play instead of a game (--replay PATH, --replay-name
// NAME: the page wrote it to PATH); empty for a game of the player's.
std::string replay_path;
std::string replay_name;

// --start-time T: the clock reads T at its first reading, as the headless
// runner's does, so that a page can be made to play a known first game.
bool read_arguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc) {
            replay_path = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--replay-name") == 0 && i + 1 < argc) {
            replay_name = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--start-time") == 0 && i + 1 < argc) {
            if (!read_start_time(argv[++i], web().pace.fixed_clock_s))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!read_arguments(argc, argv)) {
        std::fprintf(stderr, "zantik: unknown arguments\n");
        return 2;
    }
    // This C library starts with a mask that takes every permission away,
    // so that a saved file could not be read again after a reload; the
    // usual one instead.
    umask(022);
    if (!copy_art())
        std::fprintf(stderr, "zantik: the art could not be put into %s\n", game_folder);
    reset_machine();
    set_game_folder(game_folder);
    set_shared_folder_lock(web_files_lock());
    if (replay_path.empty()) {
        start_web_recording();
    } else if (!start_web_replay(replay_path, replay_name.empty() ? replay_path : replay_name)) {
        web().game_status.store(2, std::memory_order_relaxed);
        web().game_done.store(true, std::memory_order_release);
        return 0;
    }
    // The worker was started with the page (a pool of one), so this returns
    // at once and the game runs beside the page.
    std::thread(run_web_game).detach();
    return 0;
}
