// The file operations that differ between POSIX systems and Windows, for
// the file service and the tools: file_system_posix.cpp or
// file_system_windows.cpp, chosen by the build. Paths are UTF-8. A failure
// returns false, -1 or nullptr with errno set.
#pragma once

#include <cstdio>
#include <string>

enum class path_kind { missing, regular, other };

// What is at path, following links; missing also when it cannot be told.
path_kind kind_of_path(const std::string& path);

// The name of what path leads to, its links followed (an existing file or
// folder, or a name that is not there: that name). Empty with ELOOP for
// links that go round. A link to nothing gives its target on POSIX
// systems and its own name on Windows.
std::string final_path(const std::string& path);

// An existing regular file, opened for reading bytes. The open never
// waits (a FIFO or a device is refused, not opened), and anything but a
// regular file is refused with EINVAL.
std::FILE* open_regular_file(const std::string& path);

// A new file beside the others, created exclusively (so no link can
// redirect it) under a name made from path_template by replacing its last
// six characters, "XXXXXX", with unpredictable ones; opened for writing
// bytes. On POSIX systems it is readable by all and writable by its owner,
// as far as the umask allows. path_template holds the name made.
std::FILE* create_unique_file(std::string& path_template);

// The stream's buffered bytes written and the file on the disk.
bool flush_to_disk(std::FILE* stream);

// The file at from takes the place of the one at to in one step: a reader
// finds the old file or the new one, and a crash leaves one of them. An
// existing file at to is replaced (std::rename does not do that on
// Windows).
bool replace_file(const std::string& from, const std::string& to);

// The folder holding path on the disk, so that a replacement done in it
// lasts (nothing to do on Windows, whose replacement writes through).
void flush_folder_of(const std::string& path);

bool remove_file(const std::string& path);

// An advisory lock on the whole of an open file (a C runtime descriptor),
// waiting for other holders; no other process taking the same lock gets it
// until unlock_file or the descriptor's close. On Windows the lock also
// keeps other processes from the file's bytes meanwhile: lock a file of
// its own, not the data.
bool lock_file(int fd);
bool unlock_file(int fd);

// The file's permission bits (POSIX mode bits); on Windows, where the
// folder's access rules apply to a new file, nothing is changed.
bool set_file_permissions(int fd, unsigned mode);
