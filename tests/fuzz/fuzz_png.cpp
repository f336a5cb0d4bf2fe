// The PNG reader of "zantik-pic from-png" on any bytes. A file it takes is
// at most 255 pixels a side with one index (indexed) or three colour bytes
// per pixel; a file it refuses gives a reason.
//
// Before reading, the check word of every whole chunk is made right, so
// that mutated inputs reach the chunks' contents instead of all failing
// libpng's checks at once.
#include <cstdint>
#include <string>
#include <vector>

#include "display/formats/png/png_read.h"
#include "fuzz_support.h"
#include "pic_file.h"

namespace {

FUZZ_CHECKING uint32_t chunk_crc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

FUZZ_CHECKING uint32_t big_endian(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The signature, then chunks of length, type, data and check word.
FUZZ_CHECKING void fix_chunk_checks(std::vector<uint8_t>& file) {
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const size_t length = big_endian(&file[at]);
        if (length > file.size() - at - 12) {
            return;
        }
        const uint32_t crc = chunk_crc(&file[at + 4], length + 4);
        uint8_t* check = &file[at + 8 + length];
        check[0] = static_cast<uint8_t>(crc >> 24);
        check[1] = static_cast<uint8_t>(crc >> 16);
        check[2] = static_cast<uint8_t>(crc >> 8);
        check[3] = static_cast<uint8_t>(crc);
        at += length + 12;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    fix_chunk_checks(file);
    decoded_png image;
    std::string error;
    if (!read_png_memory(file.data(), file.size(), picture_max_side, image, error)) {
        if (error.empty()) {
            fuzz_fail("a refused PNG gave no reason");
        }
        return 0;
    }
    if (image.width < 1 || image.height < 1 || image.width > picture_max_side ||
        image.height > picture_max_side) {
        fuzz_fail("a PNG of a size the pictures cannot hold was taken");
    }
    const size_t per_pixel = image.indexed ? 1 : 3;
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * per_pixel) {
        fuzz_fail("the pixels do not match the PNG's size");
    }
    return 0;
}
