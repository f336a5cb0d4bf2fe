// zantik-pic: converts the game's pictures to PNG and back, and charts a
// palette file.
//
//   zantik-pic to-png FILE.pic OUT.png [--palette FILE.pal]
//   zantik-pic from-png IN.png OUT.pic [--palette FILE.pal]
//   zantik-pic show-palette FILE.pal OUT.png
//
// Without --palette the standard palette is used.
#pragma once

#include <cstdint>
#include <string>

// Each of these gives false with a one-line reason in error.
bool pic_to_png(const std::string& pic_path, const std::string& png_path,
                const std::string& palette_path, std::string& error);
bool png_to_pic(const std::string& png_path, const std::string& pic_path,
                const std::string& palette_path, std::string& error);
bool palette_to_png(const std::string& palette_path, const std::string& png_path,
                    std::string& error);

// The index of the palette colour (8-bit red, green, blue, 256 entries)
// closest to (r, g, b); the lowest such index on a tie.
int nearest_colour(const uint8_t* rgb8_768, int r, int g, int b);

// The whole command line: prints any error as one line on stderr and gives
// the exit status (0 done, 1 failed, 2 bad usage).
int run_pic_tool(int argc, const char* const* argv);
