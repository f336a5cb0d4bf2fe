/*
 * Builds the window title of a replay from the start time, the file's bare name and the state of
 * the view.
 */
#include "display/backends/window/replay_title.h"

#include "display/backends/shared/kept_runs.h"

namespace {

std::string base_name_of(const std::string& path) {
    // Both separators count, so paths of either style are cut; a path without one is already the
    // bare name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string replay_title(const std::string& path, int64_t started, const replay_view& view) {
    std::string title = "zantik: REPLAY of " + local_time_text(started, "%Y-%m-%d %H:%M") + " (" +
                        base_name_of(path) + ")";
    // Returns before speed and pause are added, as they mean nothing once the recording has ended.
    if (view.ended) {
        return title + ": the recording ends here; any key or closing the window leaves";
    }
    title += ", " + std::to_string(view.speed) + "x";
    if (view.paused) {
        title += ", paused (p goes on)";
    }
    return title;
}
