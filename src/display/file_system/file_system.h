// The file operations that differ between POSIX systems and Windows, for
// the file service and the tools: file_system_posix.cpp or
// file_system_windows.cpp, chosen by the build. Paths are UTF-8. A failure
// returns false, -1 or nullptr with errno set.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class path_kind { missing, regular, other };

// What is at path, following links; missing also when it cannot be told,
// with errno saying why (ENOENT: nothing is there).
path_kind kind_of_path(const std::string& path);

// What is at path itself, a link not followed (a link is other).
path_kind kind_of_entry(const std::string& path);

// Whether path names its place from a root: "/..." on POSIX systems,
// "C:/..." or "//server/..." (either slash) on Windows.
bool is_absolute_path(const std::string& path);

// Whether path leads to a folder, links followed.
bool is_folder(const std::string& path);

// The name of what path leads to, its links followed (an existing file or
// folder, or a name that is not there: that name). Empty with ELOOP for
// links that go round, and with EACCES for another user's link in a
// sticky folder that everyone may write, which the kernel would not follow
// either (unless the folder's owner made it). A link to nothing gives its
// target on POSIX systems and its own name on Windows.
std::string final_path(const std::string& path);

// An existing regular file, opened for reading bytes. The open never
// waits (a FIFO or a device is refused, not opened), and anything but a
// regular file is refused with EINVAL.
std::FILE* open_regular_file(const std::string& path);

// A file opened for writing bytes, made when missing and emptied, that
// never waits: a named pipe with no reader is refused (ENXIO on POSIX
// systems) instead of waiting for one.
std::FILE* open_for_writing_at_once(const std::string& path);

// A temporary file holding these bytes, open for reading them from the
// start; it goes when it is closed.
std::FILE* stream_of_bytes(const std::vector<uint8_t>& bytes);

// Standard input, reading bytes unchanged (on Windows it is set to binary
// mode).
std::FILE* standard_input_as_bytes();

// A new file beside the others, created exclusively (so no link can
// redirect it) under a name made from path_template by replacing its last
// six characters, "XXXXXX", with unpredictable ones; opened for writing
// bytes. On POSIX systems it is readable by all and writable by its owner,
// as far as the umask allows. path_template holds the name made.
std::FILE* create_unique_file(std::string& path_template);

// A new file under exactly this name, created exclusively (a link in its
// place is not followed), opened for writing bytes; on POSIX systems its
// bits are 644 as far as the umask allows.
std::FILE* create_new_file(const std::string& path);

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

// What is at path itself, a link not followed: its kind, whether this
// process's user owns it, its size in bytes and its number of names (hard
// links). On Windows every file counts as the user's own with one name.
struct entry_facts {
    path_kind kind = path_kind::missing;
    bool own = false;
    long long size = 0;
    unsigned long links = 0;
    long long modified = 0;  // the last change, in seconds since 1970
};
entry_facts facts_of_entry(const std::string& path);

// Whether a replacement of the file at path by a rename can succeed as far
// as the file itself tells: false with errno EPERM for an immutable or
// append-only file (POSIX systems that keep such flags), EACCES for a
// read-only file or one another program holds open without letting it be
// replaced (Windows, after tries for about half a second). True when
// nothing is there.
bool file_can_be_replaced(const std::string& path);

// A second name for an existing file (a hard link); false with errno where
// the file system has none.
bool make_hard_link(const std::string& existing, const std::string& new_path);

// The permission bits of the file at old_path given to the open file fd,
// when there is one (nothing on Windows).
void keep_permissions_of(const std::string& old_path, int fd);

// The owner and group of the file at old_path given to the open file fd
// where the system allows it (only root may give a file away; nothing on
// Windows). Before keep_permissions_of: a change of owner clears the
// set-user bits.
void keep_owner_of(const std::string& old_path, int fd);

// The names in a folder, "." and ".." left out; empty when it cannot be
// read.
std::vector<std::string> folder_entries(const std::string& folder);

// The folder's advisory lock, shared by every copy of the game. On POSIX
// systems it is taken on the folder itself, so that no file of the game's
// own appears in it and it works in a folder this user cannot write; on
// Windows, which cannot lock a folder, on the hidden file "zantik.lock" in
// it (made when missing, and left there). open_folder_lock gives the descriptor (-1 with
// errno), try_lock_folder tries once without waiting, and
// close_folder_lock ends the lock.
enum class lock_attempt { taken, held_by_another, not_supported, failed };
int open_folder_lock(const std::string& folder);
// What tells a folder from every other one, however its path is spelled:
// on POSIX systems its device and inode, on Windows its full path in
// lower case; the path itself when it cannot be told.
std::string folder_identity(const std::string& folder);
lock_attempt try_lock_folder(int fd);
void close_folder_lock(int fd);

// A new folder, only its owner's (mode 700 on POSIX systems); false with
// errno, EEXIST when something is there already.
bool make_private_folder(const std::string& path);

// A new folder that others may look into (mode 777 less the umask on
// POSIX systems); false with errno, EEXIST when something is there.
bool make_folder(const std::string& path);

// The folder of the running program; empty when it cannot be told.
std::string folder_of_executable();

// The current folder; empty when it cannot be told.
std::string current_folder();

// The home folder of this process's account; empty where there is none
// to ask (Windows).
std::string home_folder_of_account();

// The user's pictures folder where the system names it apart from the
// home folder: the Pictures known folder on Windows; empty on POSIX
// systems (there the desktop's user-dirs.dirs names it).
std::string system_pictures_folder();

// A path as the system's own programs show it: with backslashes on
// Windows, unchanged on POSIX systems.
std::string path_as_shown(const std::string& path);

// The system's folder for programs' own data of this user, where it names
// one apart from the home folder: %APPDATA% on Windows; empty on POSIX
// systems (there $XDG_DATA_HOME or ~/.local/share holds it).
std::string system_data_folder();
