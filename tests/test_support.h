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
