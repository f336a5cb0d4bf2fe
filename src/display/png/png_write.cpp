// Indexed PNG output through libpng.
#include "display/png/png_write.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "display/machine.h"

namespace {

// Turns 6-bit colour registers into 8-bit RGB and writes one-byte-per-pixel images as palette
// PNGs. The writer takes its palette already in 8 bits, so registers must be converted first.
// Failures return false with a reason in error.
struct file_closer {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

void registers_to_rgb8(const uint8_t* registers_768, uint8_t* rgb8_768) {
    for (int i = 0; i < register_block_size; ++i) {
        // Only the low six bits count: 64 wraps to 0.
        rgb8_768[i] = intensity_to_8bit(registers_768[i] & 63);
    }
}

bool write_indexed_png(const std::string& path, int width, int height, const uint8_t* pixels,
                       const uint8_t* palette_rgb8, std::string& error) {
    std::unique_ptr<FILE, file_closer> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    std::vector<png_bytep> rows(height);
    // libpng reports errors by jumping back here with a nonzero value. rows is built before this
    // point, so the jump does not skip its destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = palette_rgb8[3 * i];
        colours[i].green = palette_rgb8[3 * i + 1];
        colours[i].blue = palette_rgb8[3 * i + 2];
    }
    png_set_PLTE(png, info, colours, 256);
    for (int y = 0; y < height; ++y) {
        // Rows point into the caller's pixels without copying: at width 320, row 2 starts at byte
        // 640.
        rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width);
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here catches late write errors, such as a full disk, because file_closer drops the
    // result of fclose.
    if (std::fflush(file.get()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
