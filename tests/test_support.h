// Helpers shared by the tests: scratch folders, files, the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/headless/headless.h"

// A new empty folder under the system's temporary folder.
std::string make_scratch_folder();
std::vector<uint8_t> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
bool file_exists(const std::string& path);
// Copies the generated art (palette and pictures) into a folder.
void copy_game_art(const std::string& folder);
// Starts the headless machine on a scratch folder with a script.
std::string start_scratch_machine(const std::string& script = "", int ticks = 100);
// Runs the whole game headless; options.dir defaults to a scratch folder
// holding the game's art.
int run_game(headless_options options);
// Parses a script or fails the test.
std::vector<script_item> script_of(const std::string& text);
// The screen as 64000 indices.
std::vector<uint8_t> screen_pixels();
// Runs a command line; returns its exit status.
int run_command(const std::string& command);
// The palette indices of an 8-bit indexed 320 x 200 PNG (a shot), row by
// row; empty when the file cannot be read or is not such a picture.
std::vector<uint8_t> read_shot_pixels(const std::string& path);

// Empty when the 8 x 8 cell at text position (row, column) shows exactly
// the glyph of c in colour, every other pixel of the cell 0; otherwise a
// description of the first wrong pixel.
std::string cell_mismatch(int row, int column, unsigned char c, int colour);
// Fills the screen with a pattern of non-zero indices: pixel (x, y) holds
// 1 + (x + 3y) mod 251.
void fill_screen_pattern();
inline uint8_t pattern_pixel(int x, int y) {
    return static_cast<uint8_t>(1 + (x + 3 * y) % 251);
}
// The 64000 indices that fill_screen_pattern puts on the screen.
std::vector<uint8_t> pattern_screen();

// A picture file of width x height pixels: the skipped leading block, the
// size words and the pixel words in column order, colour(i, j) at column i,
// row j (low byte; the high bytes are set to show that they are ignored).
std::vector<uint8_t> picture_file(int width, int height, int (*colour)(int i, int j));
// Empty when the text at text position (row, column) of a 64000-index
// screen shows each glyph's pixels in the colour of their pixel row
// (row_colours[0] for the cell's top row) and every other pixel of the
// cells in 0; otherwise a description of the first wrong pixel.
std::string shaded_text_mismatch(const std::vector<uint8_t>& screen, int row, int column,
                                 const std::string& text, const int (&row_colours)[8]);
// The 256 PLTE entries (8-bit red, green, blue) of a shot; empty when the
// file cannot be read or has no full palette.
std::vector<uint8_t> read_shot_palette(const std::string& path);
