// Where F12's screenshots go: the player's pictures folder, or the game's
// folder when the game runs from a folder of its own.
#pragma once

#include <string>

// What the choice depends on; the window gathers it from the process
// (shot_surroundings_of_process), tests give their own.
struct shot_surroundings {
    std::string game_folder;                 // the game's own folder
    bool game_folder_holds_the_art = false;  // run from a folder that holds its palette
    std::string system_pictures;             // the system's pictures folder; empty on POSIX
    std::string user_dirs;                   // the text of user-dirs.dirs; empty when none
    std::string home;                        // the home folder; empty when none
};

// The game's folder when it holds the art (as a game started from its
// own folder always did); else a "zantik" folder in the pictures folder:
// the system's, XDG_PICTURES_DIR of user-dirs.dirs, or ~/Pictures; the
// game's folder when there is no home either.
std::string choose_shot_folder(const shot_surroundings& surroundings);

// XDG_PICTURES_DIR of a user-dirs.dirs text, "$HOME" at its start given as
// home; empty when it is not set, not absolute, or the home folder itself
// (the desktop's way of saying there is none).
std::string pictures_folder_of_user_dirs(const std::string& text, const std::string& home);
