// Whole files read and written at once, for the tools (the game reads its
// files through the services).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reading refuses anything over 64 MiB.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& error);
