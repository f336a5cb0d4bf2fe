/*
 * Works out one folder path from the surroundings it is handed, reading no file or environment
 * itself. The choice runs down a fixed order and stops at the first source that applies; the
 * user-dirs text is parsed only when the system names no pictures folder. Between the functions an
 * empty string means no answer, which sends the choice on to the next source.
 */
#include "display/backends/window/shot_folder.h"

#include <sstream>

namespace {

// The size test keeps the root, so "///" ends as "/", and keeps back() from being called on an
// empty path.
std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool is_absolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// The value of a line NAME="value", its backslash escapes undone; false
// for a line of another name, a comment or a line of another form.
bool quoted_value_of(const std::string& line, const std::string& name, std::string& value) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, name.size(), name) != 0)
        return false;
    at = line.find_first_not_of(" \t", at + name.size());
    // A longer name that merely begins with the wanted one stops here, as its next character is
    // not '='.
    if (at == std::string::npos || line[at] != '=')
        return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line[at] != '"')
        return false;
    value.clear();
    for (++at; at < line.size(); ++at) {
        if (line[at] == '"')
            return true;
        if (line[at] == '\\' && at + 1 < line.size())
            ++at;
        value += line[at];
    }
    return false;  // no closing quote
}

}  // namespace

std::string pictures_folder_of_user_dirs(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        std::string value;
        // A line without its closing quote leaves part of a value behind, so found is set only on
        // success.
        if (quoted_value_of(line, "XDG_PICTURES_DIR", value))
            found = value;  // the last one counts, as for the desktop's own tools
    }
    const std::string home_word = "$HOME";
    // "$HOMEWORK/x" is not expanded, and then fails the absolute test below.
    if (found.compare(0, home_word.size(), home_word) == 0 &&
        (found.size() == home_word.size() || found[home_word.size()] == '/')) {
        if (!is_absolute(home))
            return "";
        found = home + found.substr(home_word.size());
    }
    found = without_trailing_slashes(found);
    // With home "/home/a/", both "$HOME" and "$HOME/" come down to "/home/a" and give empty.
    if (!is_absolute(found) || found == without_trailing_slashes(home))
        return "";
    return found;
}

std::string choose_shot_folder(const shot_surroundings& surroundings) {
    if (surroundings.game_folder_holds_the_art)
        return surroundings.game_folder;
    if (!surroundings.system_pictures.empty())
        return without_trailing_slashes(surroundings.system_pictures) + "/zantik";
    const std::string pictures =
        pictures_folder_of_user_dirs(surroundings.user_dirs, surroundings.home);
    if (!pictures.empty())
        return pictures + "/zantik";
    if (is_absolute(surroundings.home))
        return without_trailing_slashes(surroundings.home) + "/Pictures/zantik";
    return surroundings.game_folder;
}
