/*
 * Writes the icon through libpng's simplified API, whose image struct carries the failure text.
 */
#include <png.h>

#include "icon_png.h"

bool write_icon_png(const char* path, const rgba_image& icon, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(icon.width);
    image.height = static_cast<png_uint_32>(icon.height);
    image.format = PNG_FORMAT_RGBA;
    // Row stride 0 means tightly packed rows, width * 4 bytes each.
    if (png_image_write_to_file(&image, path, 0, icon.rgba.data(), 0, nullptr) != 0)
        return true;
    error = std::string("cannot write ") + path + ": " + image.message;
    return false;
}
