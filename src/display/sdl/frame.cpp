/*
 * Converts the 320 x 200 index screen for the window and for screenshots, and reserves the
 * screenshots' file names. registers_to_argb builds the 256-colour table that screen_to_argb then
 * looks up for each pixel; enlarge_for_shot keeps plain indices, so a screenshot needs its palette
 * separately.
 */
#include "display/sdl/frame.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "display/machine.h"

void registers_to_argb(const uint8_t* registers_768, uint32_t* argb_256) {
    for (int i = 0; i < 256; ++i) {
        uint32_t r = intensity_to_8bit(registers_768[3 * i] & 63);
        uint32_t g = intensity_to_8bit(registers_768[3 * i + 1] & 63);
        uint32_t b = intensity_to_8bit(registers_768[3 * i + 2] & 63);
        argb_256[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

void screen_to_argb(const uint8_t* screen, const uint32_t* argb_256, uint32_t* out,
                    int pitch_pixels) {
    for (int y = 0; y < 200; ++y) {
        const uint8_t* row = screen + y * 320;
        uint32_t* target = out + static_cast<long>(y) * pitch_pixels;
        for (int x = 0; x < 320; ++x)
            target[x] = argb_256[row[x]];
    }
}

void enlarge_for_shot(const uint8_t* screen, uint8_t* out_shot) {
    for (int y = 0; y < shot_height; ++y) {
        // Integer division repeats rows and columns: y 0 to 5 read row 0, and y 1199 reads row
        // 199.
        const uint8_t* row = screen + (y / shot_scale_y) * 320;
        uint8_t* target = out_shot + static_cast<long>(y) * shot_width;
        for (int x = 0; x < shot_width; ++x)
            target[x] = row[x / shot_scale_x];
    }
}

std::string reserve_shot_name(const std::string& folder) {
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zantik-%04d.png", n);
        std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth trying another number; an error such as a missing folder
        // would meet the next one too.
        if (errno != EEXIST)
            return "";
    }
    return "";
}
