// The tools' side of the palette and picture files (the format is in
// display/formats/picture_format.h): pictures being drawn to file bytes
// and back, and the strict checks the tools make of what they read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/formats/picture_format.h"
#include "display/formats/whole_file.h"
#include "picture.h"

// The registers of a palette file's bytes; false, with a reason, unless the
// file is exactly 1536 bytes with every intensity within 0..63.
bool parse_palette_file(const std::vector<uint8_t>& bytes, uint8_t* block_768, std::string& error);

// A picture file's bytes. Throws std::invalid_argument when a side is over
// 255 or the leading block is not 1536 bytes.
std::vector<uint8_t> pic_file_bytes(const picture& p, const std::vector<uint8_t>& leading_block);
// The picture of a picture file's bytes, as readers see it: the low bytes
// of the size and pixel words. False, with a reason, when it is too short.
bool parse_pic_file(const std::vector<uint8_t>& bytes, picture& p, std::string& error);
