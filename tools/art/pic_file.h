// The game's palette and picture files.
//
// Palette file: 256 entries of three 16-bit little-endian words (red, green,
// blue), register 0 first; the low byte is the 6-bit intensity, the high
// byte is written 0.
//
// Picture file: a 1536-byte leading block that readers skip (written as a
// copy of the palette file), the width word, the height word, then one
// pixel word per pixel, column by column, each column top to bottom; the
// low byte is the palette index, the high byte is written 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/whole_file.h"
#include "picture.h"

constexpr int palette_file_size = 1536;
constexpr int pic_header_size = 1540;
constexpr int pic_max_side = 255;

// The palette file's bytes for 768 bytes of 6-bit registers.
std::vector<uint8_t> palette_file_bytes(const uint8_t* block_768);
// The registers of a palette file's bytes; false, with a reason, unless the
// file is exactly 1536 bytes with every intensity within 0..63.
bool parse_palette_file(const std::vector<uint8_t>& bytes, uint8_t* block_768, std::string& error);

// A picture file's bytes. Throws std::invalid_argument when a side is over
// 255 or the leading block is not 1536 bytes.
std::vector<uint8_t> pic_file_bytes(const picture& p, const std::vector<uint8_t>& leading_block);
// The picture of a picture file's bytes, as readers see it: the low bytes
// of the size and pixel words. False, with a reason, when it is too short.
bool parse_pic_file(const std::vector<uint8_t>& bytes, picture& p, std::string& error);
