// Indexed PNG output through libpng.
#include "display/formats/png/png_write.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "display/formats/argb_pixels.h"
#include "display/formats/whole_file.h"
#include "display/platform/machine_sizes.h"

namespace {

// libpng writes into memory; a failure jumps back to encode().
void on_write(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void on_flush(png_structp) {}

// Nothing with a destructor is created in this frame between setjmp and a
// jump back to it.
bool encode(png_structp png, png_infop info, std::vector<uint8_t>* out, int width, int height,
            const png_color* colours, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, on_write, on_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

void registers_to_rgb8(const uint8_t* registers_768, uint8_t* rgb8_768) {
    for (int i = 0; i < register_block_size; ++i) {
        rgb8_768[i] = intensity_to_8bit(registers_768[i] & 63);
    }
}

// The picture is made in memory and written as a whole file, so that a
// failed write (a full disk) leaves an older file of that name whole.
bool write_indexed_png(const std::string& path, int width, int height, const uint8_t* pixels,
                       const uint8_t* palette_rgb8, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = palette_rgb8[3 * i];
        colours[i].green = palette_rgb8[3 * i + 1];
        colours[i].blue = palette_rgb8[3 * i + 2];
    }
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width);
    }
    std::vector<uint8_t> bytes;
    const bool encoded = encode(png, info, &bytes, width, height, colours, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!encoded) {
        error = "cannot write " + path + ": the picture cannot be encoded";
        return false;
    }
    return write_whole_file(path, bytes, error);
}
