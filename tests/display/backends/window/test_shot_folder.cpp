// Where F12's screenshots go: the pictures folder of the desktop's
// user-dirs.dirs, ~/Pictures, or the system's, in a folder of the game's
// own; the game's folder when the game runs from a folder with its art.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/backends/window/shot_folder.h"

namespace {

TEST(shot_folder, the_choice_follows_the_game_folder_the_system_and_the_desktop) {
    // One row of the table: the surroundings handed to choose_shot_folder and the folder it must
    // return. user_dirs holds the text of user-dirs.dirs, not its path, and an empty string stands
    // for something the system does not have.
    struct shot_case {
        const char* name;
        bool holds_the_art;
        const char* system_pictures;
        const char* user_dirs;
        const char* home;
        const char* wanted;
    };
    // The pictures line stands between a comment and two other folders, so it has to be found by
    // its key. With the home /home/p it gives /home/p/Bilder.
    const char* usual =
        "# This file is written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
        "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n";
    // The cases follow the order of choice: the game's folder if it holds the art, the system's
    // pictures folder, a usable line of user-dirs.dirs, Pictures under the home, and the game's
    // folder again when there is no home. All but the game's folder get /zantik added, and a slash
    // at the end is not doubled. A line that cannot be used counts as if it were absent.
    const std::vector<shot_case> cases = {
        {"run from its own folder", true, "", usual, "/home/p", "/games/zantik"},
        {"run from its own folder on Windows", true, "C:/Users/p/Pictures", "", "",
         "/games/zantik"},
        {"the system's pictures folder", false, "C:/Users/p/Pictures", "", "",
         "C:/Users/p/Pictures/zantik"},
        {"user-dirs.dirs under the home folder", false, "", usual, "/home/p",
         "/home/p/Bilder/zantik"},
        {"user-dirs.dirs with an absolute folder", false, "", "XDG_PICTURES_DIR=\"/data/shots/\"\n",
         "/home/p", "/data/shots/zantik"},
        {"spaces around the equals sign", false, "", "  XDG_PICTURES_DIR = \"$HOME/Fotos\"\n",
         "/home/p", "/home/p/Fotos/zantik"},
        {"escaped quotes", false, "", "XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/p",
         "/home/p/My \"Shots\"/zantik"},
        {"the last line counts", false, "",
         "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/p",
         "/home/p/B/zantik"},
        {"no user-dirs.dirs", false, "", "", "/home/p", "/home/p/Pictures/zantik"},
        {"turned off: the home folder itself", false, "", "XDG_PICTURES_DIR=\"$HOME/\"\n",
         "/home/p", "/home/p/Pictures/zantik"},
        {"a relative folder is not taken", false, "", "XDG_PICTURES_DIR=\"Pictures2\"\n", "/home/p",
         "/home/p/Pictures/zantik"},
        {"a longer word than $HOME is not the home", false, "",
         "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", "/home/p", "/home/p/Pictures/zantik"},
        {"a commented line", false, "", "# XDG_PICTURES_DIR=\"/data/shots\"\n", "/home/p",
         "/home/p/Pictures/zantik"},
        {"another folder's line", false, "", "XDG_PICTURES_DIRS=\"/data/shots\"\n", "/home/p",
         "/home/p/Pictures/zantik"},
        {"no closing quote", false, "", "XDG_PICTURES_DIR=\"/data/shots\n", "/home/p",
         "/home/p/Pictures/zantik"},
        {"no home: an absolute folder still counts", false, "",
         "XDG_PICTURES_DIR=\"/data/shots\"\n", "", "/data/shots/zantik"},
        {"no home and no pictures folder: the game's folder", false, "", usual, "",
         "/games/zantik"},
    };
    for (const shot_case& c : cases) {
        // Made anew for each case, so that no value carries over from the one before.
        shot_surroundings s;
        s.game_folder = "/games/zantik";
        s.game_folder_holds_the_art = c.holds_the_art;
        s.system_pictures = c.system_pictures;
        s.user_dirs = c.user_dirs;
        s.home = c.home;
        // A failed case does not end the loop, and its name tells which row of the table it was.
        EXPECT_EQ(choose_shot_folder(s), c.wanted) << c.name;
    }
}

}  // namespace
