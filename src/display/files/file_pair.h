// What the save pair (file_pair.cpp) shares with the file service, the
// folder's lock and the kept runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The path of the second file's new copy that a committed save left and
// finish_file_pair could not put in place, or empty.
std::string pending_second_of_pair(const char* first, const char* second);

// last_pair_note's line: lock_file_pair empties it; taking over a stale
// lock file and finish_file_pair add to it, "; " between.
std::string& pair_note();
void add_note(const std::string& text);

// The bytes of a regular file, at most `limit` of them; false when it
// cannot be read or is longer (the kept runs read the top ten's scores so).
bool read_bounded(const std::string& path, long long limit, std::vector<uint8_t>& bytes);
