#include "pic_file.h"

#include <cstring>
#include <stdexcept>

namespace {

void put_word(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = static_cast<uint8_t>(value & 0xff);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

}  // namespace

std::vector<uint8_t> palette_file_bytes(const uint8_t* block_768) {
    std::vector<uint8_t> out(palette_file_size, 0);
    for (int i = 0; i < 768; ++i)
        put_word(out, static_cast<size_t>(i) * 2, block_768[i]);
    return out;
}

bool parse_palette_file(const std::vector<uint8_t>& bytes, uint8_t* block_768, std::string& error) {
    if (bytes.size() != palette_file_size) {
        error = "bad palette: " + std::to_string(bytes.size()) + " bytes, expected " +
                std::to_string(palette_file_size);
        return false;
    }
    for (int i = 0; i < 768; ++i) {
        int v = bytes[static_cast<size_t>(i) * 2];
        if (v > 63) {
            error = "bad palette: colour " + std::to_string(i / 3) + " has intensity " +
                    std::to_string(v) + ", over 63";
            return false;
        }
        block_768[i] = static_cast<uint8_t>(v);
    }
    return true;
}

std::vector<uint8_t> pic_file_bytes(const picture& p, const std::vector<uint8_t>& leading_block) {
    if (p.width < 0 || p.height < 0 || p.width > pic_max_side || p.height > pic_max_side)
        throw std::invalid_argument("picture over 255 x 255");
    if (leading_block.size() != palette_file_size)
        throw std::invalid_argument("leading block is not 1536 bytes");
    std::vector<uint8_t> out(pic_header_size + 2 * static_cast<size_t>(p.width) * p.height, 0);
    std::memcpy(out.data(), leading_block.data(), palette_file_size);
    put_word(out, 1536, p.width);
    put_word(out, 1538, p.height);
    for (int i = 0; i < p.width; ++i)
        for (int j = 0; j < p.height; ++j)
            out[pic_header_size + 2 * (static_cast<size_t>(i) * p.height + j)] =
                p.pixels[static_cast<size_t>(j) * p.width + i];
    return out;
}

bool parse_pic_file(const std::vector<uint8_t>& bytes, picture& p, std::string& error) {
    if (bytes.size() < pic_header_size) {
        error = "not a picture: " + std::to_string(bytes.size()) + " bytes, at least " +
                std::to_string(pic_header_size) + " needed";
        return false;
    }
    int width = bytes[1536];
    int height = bytes[1538];
    size_t need = pic_header_size + 2 * static_cast<size_t>(width) * height;
    if (bytes.size() < need) {
        error = "picture truncated: " + std::to_string(width) + " x " + std::to_string(height) +
                " needs " + std::to_string(need) + " bytes, file has " +
                std::to_string(bytes.size());
        return false;
    }
    p = blank_picture(width, height, 0);
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            p.pixels[static_cast<size_t>(j) * width + i] =
                bytes[pic_header_size + 2 * (static_cast<size_t>(i) * height + j)];
    return true;
}
