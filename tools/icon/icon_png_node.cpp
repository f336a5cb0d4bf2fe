/*
 * Hands the icon's pixels to a C-linkage function that returns 0 on success.
 */
#include <cstdint>

#include "icon_png.h"

// icon_png_node.js, run under node.
extern "C" int write_png_with_node(const char* path, const uint8_t* rgba, int width, int height);

bool write_icon_png(const char* path, const rgba_image& icon, std::string& error) {
    if (write_png_with_node(path, icon.rgba.data(), icon.width, icon.height) == 0)
        return true;
    // Only a status comes back, so the message gives no cause.
    error = std::string("cannot write ") + path;
    return false;
}
