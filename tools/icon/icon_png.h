// Writes an icon as a PNG file with transparency: with libpng in a native
// build (icon_png_libpng.cpp), with node's zlib in the browser build's,
// which runs zantik-icon under node (icon_png_node.cpp).
#pragma once

#include <string>

#include "display/formats/icon_image.h"

// False, with why in error, when the file cannot be written.
bool write_icon_png(const char* path, const rgba_image& icon, std::string& error);
