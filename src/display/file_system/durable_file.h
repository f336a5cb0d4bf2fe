// Files written so that a crash or a full disk never leaves half of one:
// "write beside, make durable, replace". The same on POSIX systems and
// Windows; built on file_system.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The folder part of a path, with its last slash ("/a/b" gives "/a/"); a
// bare name is in the current folder, "./".
std::string folder_of(const std::string& path);
// The last part of a path ("/a/b" gives "b").
std::string base_name(const std::string& path);

// Which step of a durable write failed.
enum class write_step { create, write };

// Writes a new file and puts it on the disk: made exclusively under path
// (so that no link in its place is followed) or, when unique_name is set,
// under a name made from path by replacing its last six characters,
// "XXXXXX", with unpredictable ones (path then holds that name); given the
// permission bits of the file at model, when there is one, and when
// keep_owner is set also its owner where the system allows it. False with
// errno and the failed step when it cannot be done; the new file is then
// removed again.
bool write_durable_file(std::string& path, bool unique_name, const std::string& model,
                        bool keep_owner, const std::vector<uint8_t>& bytes, write_step& failed);

// Replaces the file that path stands for (through symbolic links) with
// bytes: a new file beside it, on the disk before it takes the old one's
// place in one rename, and the folder flushed after. A full disk or a crash
// leaves the old file whole; the new one keeps the old one's permission
// bits. False with one line in error ("cannot write PATH: reason").
bool write_beside_and_replace(const std::string& path, const std::vector<uint8_t>& bytes,
                              std::string& error);
