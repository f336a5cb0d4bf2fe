// F10: the last 30 seconds of the run as an animated GIF beside the F12
// screenshots. The clip is made from the run's own recording, never from
// the window: the game thread writes out its recording up to the moment
// it was asked (at the end of its next seam call; a read that waits for a
// key wrote it out as it began), and a worker thread runs the headless runner on that file
// (zantik-headless --replay RUN --gif OUT --from T-30 --to T) in a scratch
// game folder of its own, so that the player's top ten is never touched
// and play never waits for the encoding. The runner lies beside the
// program in a build and in lib/zantik/ when installed. The worker tells
// the main thread the outcome, which it shows in the title as F12's.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "display/backends/sdl/sdl_window.h"
#include "display/recording/replay.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "display/backends/window/screenshot_image.h"
#include "display/file_system/file_system.h"
#include "display/files/game_folder.h"
#include "display/formats/whole_file.h"

extern char** environ;
#endif

namespace {

constexpr int64_t clip_length_ns = 30'000'000'000;
// The game answers at its next service call, within moments; a game that
// never answers (it has ended) leaves the clip unsaved.
constexpr auto answer_time = std::chrono::seconds(5);

struct clip_state {
    std::string recording;  // the run's file, set before the game starts
    std::thread worker;
    std::atomic<bool> busy{false};
    std::atomic<bool> leaving{false};
    std::atomic<pid_t> child{-1};
    std::mutex lock;
    bool result_ready = false;  // under lock
    std::string result;
};

clip_state& clips() {
    static clip_state state;
    return state;
}

#ifndef _WIN32

void tell_the_main_thread(const std::string& line) {
    clip_state& c = clips();
    {
        std::lock_guard<std::mutex> guard(c.lock);
        c.result = line;
        c.result_ready = true;
    }
    SDL_Event event{};
    event.type = threads().wake_event;
    SDL_PushEvent(&event);
}

std::string cannot_save_clip(const std::string& folder, const std::string& why) {
    const std::string line = "zantik: cannot save a clip in " + path_as_shown(folder) + ": " + why;
    std::fprintf(stderr, "%s\n", line.c_str());
    return line;
}

// The recording written out to a moment, end_ns; false when the game did
// not write it in time or the window is closing.
bool wait_for_the_recording(int64_t& end_ns) {
    if (clip_read_waits_since(end_ns))
        return true;  // written when the read began; the screen is as then
    const uint64_t writes = recording_writes();
    ask_for_the_recording_written();
    const auto until = steady::now() + answer_time;
    while (!clips().leaving.load() && steady::now() < until) {
        if (recording_writes() != writes) {
            end_ns = latest_clip_moment_ns();
            return true;
        }
        if (clip_read_waits_since(end_ns))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The headless runner: beside the program (a build), or in the program
// folder of an installed game.
std::string clip_runner() {
    const std::string here = folder_of_executable();
    for (const char* place : {"/zantik-headless", "/../lib/zantik/zantik-headless"}) {
        const std::string path = here + place;
        if (!here.empty() && ::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

std::string seconds_text(int64_t ns) {
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(ns / 1'000'000'000),
                  static_cast<long long>(ns % 1'000'000'000));
    return text;
}

bool holds_bytes(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && status.st_size > 0;
}

// The last line the runner wrote on standard error, for the title.
std::string last_line_of(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_whole_file(path, bytes, error))
        return "";
    std::string text(bytes.begin(), bytes.end());
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const size_t start = text.find_last_of('\n');
    text = start == std::string::npos ? text : text.substr(start + 1);
    const std::string prefix = "zantik-headless: ";
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

// Runs the runner; its exit status, or -1 with why.
int run_the_runner(const std::vector<std::string>& arguments, const std::string& errors,
                   std::string& why) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        why = "cannot start " + arguments[0] + ": " + std::strerror(failed);
        return -1;
    }
    clips().child.store(pid);
    if (clips().leaving.load())
        ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    clips().child.store(-1);
    if (!WIFEXITED(status)) {
        why = "the clip's maker was stopped";
        return -1;
    }
    return WEXITSTATUS(status);
}

// The worker: the folder and the name as F12's, the runner on the
// recording as it stands, the outcome in one line.
std::string save_clip(const std::string& recording) {
    int64_t end_ns = 0;
    if (!wait_for_the_recording(end_ns))
        return cannot_save_clip(".", "the game did not write its recording out");
    std::string folder;
    std::string why;
    if (!make_the_shot_folder(folder, why))
        return cannot_save_clip(folder, why);
    errno = 0;
    const std::string path = reserve_shot_name(folder, "gif");
    if (path.empty()) {
        const int error = errno;
        return cannot_save_clip(folder, error == EEXIST || error == 0
                                            ? "every name up to 9999 is taken"
                                            : std::strerror(error));
    }
    const std::string runner = clip_runner();
    if (runner.empty()) {
        remove_file(path);
        return cannot_save_clip(folder,
                                "zantik-headless, which makes the clips, is not installed "
                                "beside the game");
    }
    const char* temporary = std::getenv("TMPDIR");
    std::string scratch =
        std::string(temporary != nullptr && *temporary == '/' ? temporary : "/tmp") +
        "/zantik-clip-XXXXXX";
    if (::mkdtemp(&scratch[0]) == nullptr) {
        const int error = errno;
        remove_file(path);
        return cannot_save_clip(folder, "no scratch folder: " + std::string(std::strerror(error)));
    }
    const game_folders& folders = current_game_folders();
    const std::string art =
        folders.own_holds_the_art || folders.data.empty() ? folders.own : folders.data;
    // Whole milliseconds, as the line below tells them.
    end_ns -= end_ns % 1'000'000;
    const int64_t from_ns = end_ns > clip_length_ns ? end_ns - clip_length_ns : 0;
    const std::string errors = scratch + "/errors.txt";
    const int status =
        run_the_runner({runner, "--replay", recording, "--dir", scratch, "--art", art, "--gif",
                        path, "--from", seconds_text(from_ns), "--to", seconds_text(end_ns)},
                       errors, why);
    // 3: the recording as it stands is cut short, as it is meant to be.
    const bool made = (status == 0 || status == 3) && holds_bytes(path);
    if (!made && why.empty())
        why = last_line_of(errors);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    if (!made) {
        remove_file(path);
        return cannot_save_clip(folder, why.empty() ? "the clip could not be made" : why);
    }
    const std::string line =
        "zantik: saved " + path_as_shown(path) + " (the run from " +
        seconds_text(from_ns).substr(0, seconds_text(from_ns).size() - 6) + " s to " +
        seconds_text(end_ns).substr(0, seconds_text(end_ns).size() - 6) + " s)";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return line;
}

#endif

}  // namespace

void note_clip_recording(const std::string& path) {
    clips().recording = path;
}

void start_saving_a_clip(window_parts& parts) {
    clip_state& c = clips();
#ifdef _WIN32
    show_in_title(parts, "zantik: this build of zantik saves no GIF clips");
    (void)c;
#else
    if (c.recording.empty()) {
        show_in_title(parts, "zantik: no clip: this run is not recorded");
        return;
    }
    if (c.busy.load()) {
        show_in_title(parts, "zantik: a clip is being saved; F10 again once it is");
        return;
    }
    if (c.worker.joinable())
        c.worker.join();
    c.busy.store(true);
    show_in_title(parts, "zantik: saving a clip of the last 30 s ...");
    c.worker = std::thread([] {
        const std::string line = save_clip(clips().recording);
        tell_the_main_thread(line);
        clips().busy.store(false);
    });
#endif
}

void show_clip_in_title(window_parts& parts) {
    clip_state& c = clips();
    std::string line;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        if (!c.result_ready)
            return;
        c.result_ready = false;
        line.swap(c.result);
    }
    show_in_title(parts, line);
}

void stop_saving_clips() {
    clip_state& c = clips();
    c.leaving.store(true);
#ifndef _WIN32
    const pid_t child = c.child.load();
    if (child > 0)
        ::kill(child, SIGTERM);
#endif
    if (c.worker.joinable())
        c.worker.join();
}
