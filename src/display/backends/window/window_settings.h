// The window's settings: the file read once at the start (settings_store.h),
// the values in force for the keys, the bell and the window, and the
// window's place and size written back when the player changed them.
#pragma once

#include <string>

#include "display/backends/shared/settings_file.h"

// Chooses the file (after the game's folders are chosen) and reads it;
// each bad line, or a file that cannot be read, is one line on standard
// error and leaves the defaults.
void load_window_settings();
const settings& window_settings();
const std::string& window_settings_path();
// Whether there was a settings file to read.
bool window_settings_file_found();

// The window as it was closed: written into the file when it differs from
// what the file gave (so that a window left as it opened writes nothing).
// A file that cannot be written is one line on standard error.
void remember_window(const window_memory& memory);

// --settings: the file's path and every value in force, for standard
// output. --settings write: the file made, or completed with the settings
// it lacks; its status (0, or 1 after one line on standard error).
std::string settings_report();
int write_settings_file();
