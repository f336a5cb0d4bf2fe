// The checks of names and paths that the file service (files.cpp), the
// save pair (file_pair.cpp) and the folder's lock (folder_lock.cpp) make,
// and the line they leave for last_file_error.
#pragma once

#include <string>

// The line last_file_error gives, and whether the last open found nothing.
std::string& file_error();
bool& file_missing();

// A name without a path separator, not "." or "..".
bool plain_file_name(const char* name);

// file_error becomes "WHAT PATH: reason".
void set_error(const std::string& path, const char* what, int error_number);
// The error number set_error was last given (ENOSPC: the disk is full).
int& file_error_number();
void set_not_a_file(const std::string& path);

// The file a path stands for: symbolic links followed, each relative to
// the folder of the link, to a name that is no link (and need not exist).
// False, with the error set, when that cannot be told.
bool follow_links(const std::string& path, std::string& file);

// True when the path is a regular file or nothing; otherwise false with
// the reason, which names `shown`.
bool file_or_nothing(const std::string& path, const std::string& shown);
