// The settings file on the disk: where it is, read with the care the top
// ten gets (a link of another user in a shared folder not followed, a FIFO
// or a device never opened, a size bound) and written so that a crash
// leaves the old file or the new one. Nothing here stops the game: a file
// that cannot be read gives the defaults, one that cannot be written one
// line on standard error.
#pragma once

#include <string>
#include <vector>

#include "display/backends/shared/settings_file.h"

constexpr long long settings_max_bytes = 64 * 1024;

// What the folder depends on; the window gathers it from the process.
struct settings_surroundings {
    std::string game_folder;                 // the game's own folder
    bool game_folder_holds_the_art = false;  // run from a folder of its own
    std::string xdg_config_home;             // $XDG_CONFIG_HOME; used only when absolute
    std::string system_config;               // %APPDATA% on Windows; empty on POSIX systems
    std::string home;                        // the home folder; empty when none
};

// The surroundings of this process, once the game's folders are chosen.
settings_surroundings settings_surroundings_of_process();

// The game's own folder when it holds the art (as the top ten does); else
// zantik/ in $XDG_CONFIG_HOME, %APPDATA% or ~/.config; the game's folder
// when there is no home either. The path of settings.conf in it.
std::string choose_settings_path(const settings_surroundings& surroundings);

// The file's text: empty with no problem when there is no file; empty
// with one line in problem when it cannot be read or is refused.
std::string read_settings_file(const std::string& path, std::string& problem);

// The settings the file at path gives, with one line on standard error
// for each bad line or for a file that cannot be read. text is the file's
// text; may_rewrite is false when the file is there but cannot be read
// (too long, not a file): the game then leaves it alone.
settings load_settings(const std::string& path, std::string& text, bool& may_rewrite);

// The file written with these values (settings_text over its old text,
// which text holds; once written, text holds the new one), its folder made
// (mode 700) when missing. False with one line in error, text unchanged.
bool save_settings(const std::string& path, const settings& values, std::string& text,
                   std::string& error);
