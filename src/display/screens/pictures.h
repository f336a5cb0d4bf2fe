// Picture and palette files: black palette, pictures, fades.
#pragma once

#include "display/files/file_names.h"

void set_palette_black();
void draw_picture(int x, int y, const char* file);
// direction +1 fades the screen in from black, -1 out to black.
void fade_palette(const char* file, int direction);
