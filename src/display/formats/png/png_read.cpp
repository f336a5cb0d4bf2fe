#include "display/formats/png/png_read.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "display/formats/whole_file.h"

namespace {

// What the libpng callbacks share. Plain data only: a libpng error jumps
// out of the callbacks straight back into decode().
struct read_state {
    const uint8_t* data;
    size_t size;
    size_t at;
    char message[160];
};

// libpng requires that an error handler does not return, so this ends in a jump. The text is
// copied first, cut to fit the fixed buffer.
void on_error(png_structp png, png_const_charp text) {
    read_state* s = static_cast<read_state*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "corrupt PNG: %s", text ? text : "error");
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, size_t n) {
    read_state* s = static_cast<read_state*>(png_get_io_ptr(png));
    // at never passes size, so the subtraction cannot wrap. png_error does not return, so the copy
    // below runs only when all n bytes are there.
    if (n > s->size - s->at)
        png_error(png, "file ends early");
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
}

// Frees the libpng structures on every way out of read_png_memory, including the one where the
// info structure could not be created and is still null.
struct read_guard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~read_guard() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// The buffers live in the caller, so that nothing with a destructor is
// created or changed in this frame between setjmp and a jump back to it.
bool decode(png_structp png, png_infop info, read_state* s, int max_side, decoded_png* image,
            std::vector<png_bytep>* rows) {
    // The first pass gets 0 and goes on; a jump from on_error arrives here with 1. It must be set
    // before the first libpng call that can fail.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, s, on_read);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour_type, &interlace, nullptr, nullptr);
    // Tested before the pixel buffer is sized, so a header claiming a huge picture does not cause
    // a huge allocation.
    if (width > static_cast<png_uint_32>(max_side) || height > static_cast<png_uint_32>(max_side)) {
        std::snprintf(s->message, sizeof s->message, "picture too big: %u x %u, at most %d x %d",
                      static_cast<unsigned>(width), static_cast<unsigned>(height), max_side,
                      max_side);
        return false;
    }

    image->bit_depth = depth;
    image->colour_type = colour_type;
    // Asked before png_read_update_info, which changes info to describe the converted rows instead
    // of the file's own.
    image->transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_colorp entries = nullptr;
    int entry_count = 0;
    if (png_get_PLTE(png, info, &entries, &entry_count) != 0) {
        image->palette.resize(static_cast<size_t>(entry_count) * 3);
        for (int i = 0; i < entry_count; ++i) {
            image->palette[3 * i] = entries[i].red;
            image->palette[3 * i + 1] = entries[i].green;
            image->palette[3 * i + 2] = entries[i].blue;
        }
    }

    bool indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (indexed) {
        png_set_packing(png);  // 1, 2 and 4-bit indices to one byte each
    } else {
        png_set_strip_16(png);
        png_set_expand(png);  // low-depth grey to 8 bits, tRNS to alpha
        png_set_gray_to_rgb(png);
        // Adds an opaque alpha only where the pixels have none, so that the blending in
        // read_png_memory can treat all non-indexed pictures alike.
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);  // always four bytes a pixel
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    size_t channels = indexed ? 1 : 4;
    size_t row_bytes = png_get_rowbytes(png, info);
    // The row pointers below rely on this size: a row 10 pixels wide must be 10 bytes when indexed
    // and 40 otherwise.
    if (row_bytes != width * channels)
        png_error(png, "unexpected row layout");

    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->indexed = indexed;
    image->pixels.assign(row_bytes * height, 0);
    rows->assign(height, nullptr);
    // The pointers lead into image->pixels, which must not be resized until png_read_image is
    // done.
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = image->pixels.data() + y * row_bytes;
    png_read_image(png, rows->data());
    // Reads the chunks after the pixels too, so damage there also makes the decoding fail.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool read_png_memory(const uint8_t* data, size_t size, int max_side, decoded_png& image,
                     std::string& error) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    read_state s{data, size, 0, {0}};
    read_guard guard;
    guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, on_error, on_warning);
    if (!guard.png) {
        error = "cannot start the PNG reader";
        return false;
    }
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info) {
        error = "cannot start the PNG reader";
        return false;
    }
    // The ancillary chunks the reader has no use for are passed over
    // unread. libpng would hold each whole first, and reading it takes a
    // chunk's declared length as it stands (its "too large" is only a
    // warning): a suggested palette declaring 1.6 GB was allocated so.
    static const png_byte unused_chunks[] =
        "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0"
        "sRGB\0sTER\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(guard.png, PNG_HANDLE_CHUNK_NEVER, unused_chunks,
                                static_cast<int>(sizeof unused_chunks / 5));
    decoded_png out;
    std::vector<png_bytep> rows;
    if (!decode(guard.png, guard.info, &s, max_side, &out, &rows)) {
        error = s.message[0] ? s.message : "corrupt PNG";
        return false;
    }
    if (!out.indexed) {
        // Lay each pixel over black and drop the alpha byte.
        size_t n = static_cast<size_t>(out.width) * out.height;
        for (size_t i = 0; i < n; ++i) {
            int a = out.pixels[i * 4 + 3];
            for (int c = 0; c < 3; ++c)
                out.pixels[i * 3 + c] =
                    static_cast<uint8_t>((out.pixels[i * 4 + c] * a + 127) / 255);
        }
        out.pixels.resize(n * 3);
    }
    image = std::move(out);
    return true;
}

bool read_png_file(const std::string& path, int max_side, decoded_png& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes, error))
        return false;
    if (!read_png_memory(bytes.data(), bytes.size(), max_side, image, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::vector<uint8_t> png_rgb(const decoded_png& image) {
    if (!image.indexed)
        return image.pixels;
    std::vector<uint8_t> rgb(image.pixels.size() * 3, 0);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const size_t entry = static_cast<size_t>(image.pixels[i]) * 3;
        // The entry's last byte must be inside the palette. With 16 entries (48 bytes), index 15
        // ends at byte 47 and is used, while index 16 stays black.
        if (entry + 2 < image.palette.size()) {
            for (int c = 0; c < 3; ++c)
                rgb[i * 3 + c] = image.palette[entry + c];
        }
    }
    return rgb;
}
