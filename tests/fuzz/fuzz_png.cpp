// The PNG reader of "zantik-pic from-png" on any bytes. A file it takes is
// at most 255 pixels a side with one index (indexed) or three colour bytes
// per pixel; a file it refuses gives a reason.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "pic_file.h"
#include "png_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decoded_png image;
    std::string error;
    if (!read_png_memory(data, size, pic_max_side, image, error)) {
        if (error.empty()) {
            fuzz_fail("a refused PNG gave no reason");
        }
        return 0;
    }
    if (image.width < 1 || image.height < 1 || image.width > pic_max_side ||
        image.height > pic_max_side) {
        fuzz_fail("a PNG of a size the pictures cannot hold was taken");
    }
    const size_t per_pixel = image.indexed ? 1 : 3;
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * per_pixel) {
        fuzz_fail("the pixels do not match the PNG's size");
    }
    return 0;
}
