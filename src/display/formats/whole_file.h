// Whole files read and written at once, for the tools (the game reads its
// files through the services).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reading takes only regular files (never waiting on a named pipe) and
// refuses anything over 64 MiB.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// Writes a new file beside the target and renames it into the target's
// place once it is on the disk, so that a failure leaves the old file
// whole. Every error names the file and the reason.
bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& error);
