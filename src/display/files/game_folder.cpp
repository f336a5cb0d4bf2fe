#include "display/files/game_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/file_system/file_system.h"
#include "display/files/file_names.h"
#include "display/services.h"

#ifndef ZANTIK_INSTALLED_DATA
#define ZANTIK_INSTALLED_DATA "../share/zantik"
#endif

namespace {

// Set before the game's thread starts; read by it afterwards.
game_folders& folders_in_use() {
    static game_folders folders;
    return folders;
}

std::string joined(const std::string& folder, const char* name) {
    return folder + "/" + name;
}

bool is_file(const std::string& path) {
    return kind_of_path(path) == path_kind::regular;
}

// The root a path starts with: "/", "//" (a Windows share), "C:/" or none.
std::string root_of(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && path[2] == '/')
        return path.substr(0, 3);
    if (path.compare(0, 2, "//") == 0 && path.compare(0, 3, "///") != 0)
        return "//";
    return path.compare(0, 1, "/") == 0 ? "/" : "";
}

// "a/b/../c/." as "a/c", for paths that are shown: names only, the
// bytes of each kept as they are (a name beyond ASCII stays UTF-8).
std::string tidy(const std::string& path) {
    const std::string root = root_of(path);
    std::vector<std::string> names;
    size_t at = root.size();
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(at, end - at);
        if (name == "..") {
            if (!names.empty() && names.back() != "..")
                names.pop_back();
            else if (root.empty())
                names.push_back(name);
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        at = end + 1;
    }
    std::string tidied = root;
    for (const std::string& name : names)
        tidied += (tidied.empty() || tidied.back() == '/' ? "" : "/") + name;
    return tidied.empty() ? "." : tidied;
}

// Makes the folder and every missing one above it, each mode 700 (the
// player's files are nobody else's business).
bool make_folders(const std::string& path, std::string& problem) {
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string partial = path.substr(0, at);
        if (!make_private_folder(partial) && errno != EEXIST) {
            problem =
                "cannot make the folder " + path_as_shown(partial) + ": " + std::strerror(errno);
            return false;
        }
        if (at == std::string::npos)
            break;
    }
    if (!is_folder(path)) {
        problem = "cannot use " + path_as_shown(path) + " as the game's folder: not a folder";
        return false;
    }
    return true;
}

// The installed data folder beside the program.
std::string installed_data_of(const folder_surroundings& surroundings) {
    return tidy(is_absolute_path(surroundings.installed_data)
                    ? surroundings.installed_data
                    : surroundings.executable_folder + "/" + surroundings.installed_data);
}

}  // namespace

void use_game_folders(const game_folders& folders) {
    folders_in_use() = folders;
}

const game_folders& current_game_folders() {
    return folders_in_use();
}

const std::string& game_folder() {
    return current_game_folders().own;
}

std::string own_folder_path() {
    const std::string& own = folders_in_use().own;
    const std::string here = own == "." ? current_folder() : own;
    return here.empty() ? own : here;
}

void set_game_folder(const char* path) {
    game_folders folders;
    folders.own = (path != nullptr && *path != '\0') ? path : ".";
    use_game_folders(folders);
}

bool is_art_file(const char* name) {
    const size_t length = std::strlen(name);
    return length > 4 && (std::strcmp(name + length - 4, ".pal") == 0 ||
                          std::strcmp(name + length - 4, ".pic") == 0);
}

std::string game_file_path(const char* name, bool writing) {
    const game_folders& folders = folders_in_use();
    const std::string own = joined(folders.own, name);
    if (writing || folders.data.empty() || !is_art_file(name))
        return own;
    // Whatever the player put in the own folder under that name is theirs,
    // even a file that cannot be read.
    if (kind_of_entry(own) != path_kind::missing)
        return own;
    return joined(folders.data, name);
}

folder_choice choose_game_folders(const folder_surroundings& surroundings) {
    folder_choice choice;
    // A folder of the game's own: the current one (a game started there),
    // or the program's (the zip edition, unpacked and started anywhere).
    for (const std::string* folder : {&surroundings.current, &surroundings.executable_folder}) {
        if (folder->empty())
            continue;
        choice.looked_in.push_back(*folder);
        if (is_file(joined(*folder, palette_file))) {
            choice.folders.own = *folder;
            choice.folders.own_holds_the_art = true;
            choice.palette_found = true;
            return choice;
        }
    }

    // A build tree's program beside its game/ folder (no installed art
    // beside it): that folder is its own, as ./play's start there makes it.
    if (!surroundings.executable_folder.empty()) {
        const std::string build_game = tidy(surroundings.executable_folder + "/game");
        if (!is_file(joined(installed_data_of(surroundings), palette_file)) &&
            is_file(joined(build_game, palette_file))) {
            choice.folders.own = build_game;
            choice.folders.own_holds_the_art = true;
            choice.palette_found = true;
            return choice;
        }
    }

    std::string base;
    // A home folder that is not there is not made (HOME naming, say, a
    // folder at the root of the file system): the game makes only the
    // folders inside it.
    bool home_missing = false;
    if (is_absolute_path(surroundings.xdg_data_home)) {
        base = surroundings.xdg_data_home;
    } else if (is_absolute_path(surroundings.home)) {
        home_missing = !is_folder(surroundings.home);
        if (!home_missing)
            base = surroundings.home + "/.local/share";
    }
    const std::string why = surroundings.home_unused.empty() ? std::string("HOME is not set")
                                                             : surroundings.home_unused;
    if (home_missing) {
        choice.problem = "the home folder " + surroundings.home +
                         " is not there: the top ten stays in the current folder";
        choice.folders.own = surroundings.current;
    } else if (base.empty()) {
        choice.problem = "no home folder (" + why +
                         ", and the account names none): the top ten stays in the current folder";
        choice.folders.own = surroundings.current;
    } else {
        // The path as it is given: the system resolves its ".." after any
        // link, which a tidying of the text would not.
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        choice.folders.own = base + "/zantik";
        if (!surroundings.home_unused.empty() && !is_absolute_path(surroundings.xdg_data_home))
            choice.notice = surroundings.home_unused + ": the account's home folder " +
                            surroundings.home + " is used";
        choice.looked_in.push_back(choice.folders.own);
        make_folders(choice.folders.own, choice.problem);
    }
    choice.palette_found = is_file(joined(choice.folders.own, palette_file));

    if (surroundings.executable_folder.empty())
        return choice;
    std::string first_folder;
    for (const std::string& candidate :
         {installed_data_of(surroundings), tidy(surroundings.executable_folder + "/game")}) {
        choice.looked_in.push_back(candidate);
        if (is_file(joined(candidate, palette_file))) {
            choice.folders.data = candidate;
            choice.palette_found = true;
            return choice;
        }
        if (first_folder.empty() && is_folder(candidate))
            first_folder = candidate;
    }
    choice.folders.data = first_folder;
    return choice;
}

folder_surroundings surroundings_of_process() {
    folder_surroundings surroundings;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"))
        surroundings.xdg_data_home = xdg;
    if (surroundings.xdg_data_home.empty())
        surroundings.xdg_data_home = system_data_folder();
    // An empty or relative HOME names no home folder: the account is asked,
    // as when HOME is not set.
    const char* home = std::getenv("HOME");
    if (home != nullptr && is_absolute_path(home)) {
        surroundings.home = home;
    } else {
        if (home != nullptr)
            surroundings.home_unused =
                *home == '\0' ? "HOME is empty" : "HOME is relative (" + std::string(home) + ")";
        surroundings.home = home_folder_of_account();
    }
    surroundings.executable_folder = folder_of_executable();
    surroundings.installed_data = ZANTIK_INSTALLED_DATA;
    return surroundings;
}

void find_game_folders() {
    const folder_surroundings surroundings = surroundings_of_process();
    const folder_choice choice = choose_game_folders(surroundings);
    use_game_folders(choice.folders);
    if (!choice.notice.empty())
        std::fprintf(stderr, "zantik: %s\n", choice.notice.c_str());
    if (!choice.problem.empty())
        std::fprintf(stderr, "zantik: %s\n", choice.problem.c_str());
    if (choice.palette_found)
        return;
    std::string places;
    for (const std::string& folder : choice.looked_in) {
        std::string shown = folder;
        if (folder == ".") {
            const std::string here = current_folder();
            if (!here.empty())
                shown = here;
        }
        places += (places.empty() ? "" : ", ") + path_as_shown(shown);
    }
    std::fprintf(stderr, "zantik: no %s in %s; the game goes on without its art\n", palette_file,
                 places.c_str());
}
