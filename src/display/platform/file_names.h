// The names of the game's own files, one constant each.
#pragma once

#include <string>

// The palette every screen fades with; its presence also marks a folder
// of the game's files.
constexpr const char* palette_file = "pxqstnd.pal";
// The top ten: the names and the scores.
constexpr const char* names_file = "topnames.top";
constexpr const char* scores_file = "topscore.top";

// The hidden name beside a file of the top ten under which a save writes
// its new copy (display/platform/file_pair.cpp).
inline std::string pair_temporary_name(const std::string& name) {
    return "." + name + ".new";
}
