#include "display/backends/window/replay_title.h"

#include <ctime>

namespace {

std::string base_name_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string local_date(int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &time);
#else
    localtime_r(&time, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

}  // namespace

std::string replay_title(const std::string& path, int64_t started, const replay_view& view) {
    std::string title =
        "zantik: REPLAY of " + local_date(started) + " (" + base_name_of(path) + ")";
    if (view.ended) {
        return title + ": the recording ends here; any key or closing the window leaves";
    }
    title += ", " + std::to_string(view.speed) + "x";
    if (view.paused) {
        title += ", paused (p goes on)";
    }
    return title;
}
