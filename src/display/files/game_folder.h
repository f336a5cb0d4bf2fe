// Where the game's files are. The game opens its files by plain name; this
// module turns a name into a path.
//
// Two folders: the game's own folder, which every write goes to and every
// read comes from, and a data folder that the art (palette and pictures)
// is read from when the own folder holds no copy of that file. The
// headless runner and the tests set one folder (set_game_folder); the
// window program chooses both at start (find_game_folders).
#pragma once

#include <string>
#include <vector>

struct game_folders {
    std::string own = ".";
    std::string data;  // empty: none
    // The game runs from a folder of its own that holds its art (started
    // there, or the program lies beside its art).
    bool own_holds_the_art = false;
};

void use_game_folders(const game_folders& folders);
const game_folders& current_game_folders();
// The folder the player's files are written in: the own folder.
const std::string& game_folder();
// The own folder as a whole path ("." as the current folder's, when it
// can be told), for files kept beside it and paths shown to the player.
std::string own_folder_path();

// The path of a game file: the own folder's for a write and for anything
// that is not art; for the art, the own folder's copy when there is one,
// else the data folder's.
std::string game_file_path(const char* name, bool writing);

// Palette and picture files: names ending in ".pal" or ".pic".
bool is_art_file(const char* name);

// What the choice depends on, gathered by find_game_folders from the
// process (tests give their own).
struct folder_surroundings {
    std::string current = ".";
    std::string xdg_data_home;  // $XDG_DATA_HOME; used only when absolute
    std::string home;           // $HOME, or the account's home folder
    // Why $HOME was not used ("HOME is empty", ...), when it was not.
    std::string home_unused;
    std::string executable_folder;  // the folder of the running program
    // The installed data folder, relative to the executable's folder.
    std::string installed_data = "../share/zantik";
};

struct folder_choice {
    game_folders folders;
    std::vector<std::string> looked_in;  // for the palette file, in order
    bool palette_found = false;
    std::string problem;  // the own folder cannot be made; else empty
    std::string notice;   // $HOME was not used, and what was used instead
};

// The rule: a current folder holding the palette file is the game's
// folder for everything (a game started from its own folder, the build
// tree's game/, the tests); so is the program's folder when it holds the
// palette file (the Windows zip, started from anywhere), and a build
// tree's game/ beside the program when no installed art is beside it
// (build/play/zantik started anywhere uses the folder ./play starts it
// in). Otherwise the own folder is the player's,
// $XDG_DATA_HOME/zantik or ~/.local/share/zantik, made (mode 700) when it
// is missing; the data folder is the installed one beside the program
// (../share/zantik) or the build tree's game/ beside it, the first that
// holds the palette file.
folder_choice choose_game_folders(const folder_surroundings& surroundings);

// The surroundings of this process.
folder_surroundings surroundings_of_process();

// For the window program's start: chooses, uses the folders and reports a
// missing palette file or an own folder that cannot be made in one line on
// standard error each.
void find_game_folders();
