// What the file service (files.cpp) and the save pair (file_pair.cpp)
// share: the last error's line, the checks of names and paths.
#pragma once

#include <string>

// The folder the player's files are written in (display/files/game_folder.h).
const std::string& game_folder();

// The line last_file_error gives, and whether the last open found nothing.
std::string& file_error();
bool& file_missing();

// A name without a path separator, not "." or "..".
bool plain_file_name(const char* name);

// file_error becomes "WHAT PATH: reason".
void set_error(const std::string& path, const char* what, int error_number);
void set_not_a_file(const std::string& path);

// The file a path stands for: symbolic links followed, each relative to
// the folder of the link, to a name that is no link (and need not exist).
// False, with the error set, when that cannot be told.
bool follow_links(const std::string& path, std::string& file);

// True when the path is a regular file or nothing; otherwise false with
// the reason, which names `shown`.
bool file_or_nothing(const std::string& path, const std::string& shown);

// A regular file itself, a link not followed.
bool is_plain_file(const std::string& path);

// The path of the second file's new copy that a committed save left and
// finish_file_pair could not put in place, or empty (file_pair.cpp).
std::string pending_second_of_pair(const char* first, const char* second);
