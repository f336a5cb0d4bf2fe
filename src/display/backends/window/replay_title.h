// The window's title while a replay is shown: that it is one, the file's
// name and the date its run began, the speed and a pause; at the end,
// that the recording ends there and how to leave.
#pragma once

#include <cstdint>
#include <string>

struct replay_view {
    int speed = 1;  // 1, 2, 4, 8
    bool paused = false;
    bool ended = false;  // the recording ends here; the last frame stays
};

// started: seconds since 1970 (the recording's header), shown in local
// time.
std::string replay_title(const std::string& path, int64_t started, const replay_view& view);
