/*
 * Enlarges the screen's colour indices to screenshot size and reserves an unused file name for a
 * picture or clip.
 */
#include "display/backends/window/screenshot_image.h"

#include <cerrno>
#include <cstdio>

#include "display/file_system/file_system.h"
#include "display/platform/machine_sizes.h"

void enlarge_for_shot(const uint8_t* screen, uint8_t* out_shot) {
    for (int y = 0; y < shot_height; ++y) {
        // Whole division repeats each source row six times: rows 6 to 11 all read row 1.
        const uint8_t* row = screen + (y / shot_scale_y) * screen_width;
        uint8_t* target = out_shot + static_cast<long>(y) * shot_width;
        for (int x = 0; x < shot_width; ++x)
            target[x] = row[x / shot_scale_x];
    }
}

std::string reserve_shot_name(const std::string& folder, const char* ending) {
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        // The ending is cut to 8 characters, so the name always fits the buffer.
        std::snprintf(name, sizeof name, "zantik-%04d.%.8s", n, ending);
        std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
        std::FILE* reserved = create_new_file(path);
        if (reserved != nullptr) {
            std::fclose(reserved);
            return path;
        }
        // Only a name already taken is worth trying the next number for; other errors end the
        // search.
        if (errno != EEXIST)
            return "";
    }
    return "";
}
