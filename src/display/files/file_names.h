// The names of the game's own files, one constant each.
#pragma once

#include <string>

// The palette every screen fades with; its presence also marks a folder
// of the game's files.
constexpr const char* palette_file = "pxqstnd.pal";
// The top ten: the names and the scores.
constexpr const char* names_file = "topnames.top";
constexpr const char* scores_file = "topscore.top";

// The save lock's file, in a folder whose file system keeps no locks.
constexpr const char* lock_file_name = ".zantik-lock";

// The save's files beside a file NAME of the top ten (display/platform/
// file_pair.cpp), each ending in six unpredictable letters or digits:
//   .NAME.new-XXXXXX         the first file's new copy (the names)
//   .NAME.new-TAG-XXXXXX     the second file's new copy (the scores); TAG,
//                            16 hexadecimal digits, ties it to the new names
//   .NAME.old-XXXXXX         the first file as it was, until the save is done
inline std::string new_copy_prefix(const std::string& name) {
    return "." + name + ".new-";
}
inline std::string old_copy_prefix(const std::string& name) {
    return "." + name + ".old-";
}
