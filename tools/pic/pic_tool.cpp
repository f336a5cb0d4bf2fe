/*
 * Runs the three conversions behind the command line. run_pic_tool sorts out the arguments and
 * calls one of them; each loads its palette as 6-bit registers, reads its input, and widens the
 * registers to 8-bit colours where it has to show or compare them. Failures travel back as false
 * with a reason, which run_pic_tool alone prints.
 */
#include "pic_tool.h"

#include <cstdio>
#include <vector>

#include "art.h"
#include "display/formats/png/png_read.h"
#include "display/formats/png/png_write.h"
#include "display/platform/standard_palette.h"
#include "fonts.h"
#include "pic_file.h"

namespace {

// The 6-bit registers of a palette file, or the standard palette when no
// path is given.
bool load_registers(const std::string& palette_path, uint8_t* block_768, std::string& error) {
    if (palette_path.empty()) {
        standard_palette(block_768);
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!read_whole_file(palette_path, bytes, error))
        return false;
    // The parser sees only bytes, so the path is added to its message here.
    if (!parse_palette_file(bytes, block_768, error)) {
        error = palette_path + ": " + error;
        return false;
    }
    return true;
}

// The weights add up to 1000, so white gives 255000. Results are only compared with each other,
// which makes dividing needless.
int luminance(const uint8_t* rgb8) {
    return 299 * rgb8[0] + 587 * rgb8[1] + 114 * rgb8[2];
}

}  // namespace

int nearest_colour(const uint8_t* rgb8_768, int r, int g, int b) {
    int best = 0;
    // A negative distance means nothing has been compared yet, so entry 0 is always taken first.
    // The strict comparison then keeps the lower index: if 3 and 7 are equally near, 3 stays.
    long best_distance = -1;
    for (int i = 0; i < 256; ++i) {
        long dr = rgb8_768[i * 3] - r, dg = rgb8_768[i * 3 + 1] - g, db = rgb8_768[i * 3 + 2] - b;
        long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

bool pic_to_png(const std::string& pic_path, const std::string& png_path,
                const std::string& palette_path, std::string& error) {
    uint8_t registers[768];
    if (!load_registers(palette_path, registers, error))
        return false;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(pic_path, bytes, error))
        return false;
    picture p;
    if (!parse_pic_file(bytes, p, error)) {
        error = pic_path + ": " + error;
        return false;
    }
    // parse_pic_file accepts a side of 0, so such pictures have to be turned away here.
    if (p.width == 0 || p.height == 0) {
        error = pic_path + ": empty picture (" + std::to_string(p.width) + " x " +
                std::to_string(p.height) + "), PNG needs at least 1 x 1";
        return false;
    }
    uint8_t rgb8[768];
    registers_to_rgb8(registers, rgb8);
    // The indices go out unchanged, which lets from-png bring back the same ones.
    return write_indexed_png(png_path, p.width, p.height, p.pixels.data(), rgb8, error);
}

bool png_to_pic(const std::string& png_path, const std::string& pic_path,
                const std::string& palette_path, std::string& error) {
    uint8_t registers[768];
    if (!load_registers(palette_path, registers, error))
        return false;
    decoded_png image;
    // The limit is the one pic_file_bytes throws on, so an oversized image should end as an
    // ordinary error.
    if (!read_png_file(png_path, picture_max_side, image, error))
        return false;
    picture p = blank_picture(image.width, image.height, 0);
    // Indices are taken as they are, without comparing the PNG's colours with the chosen palette.
    if (image.indexed) {
        p.pixels = image.pixels;
    } else {
        uint8_t rgb8[768];
        registers_to_rgb8(registers, rgb8);
        // Here the image holds three bytes a pixel, red first: pixel 2 is bytes 6 to 8.
        for (size_t i = 0; i < p.pixels.size(); ++i)
            p.pixels[i] = static_cast<uint8_t>(nearest_colour(
                rgb8, image.pixels[i * 3], image.pixels[i * 3 + 1], image.pixels[i * 3 + 2]));
    }
    // The palette used for matching also becomes the picture's leading block.
    return write_whole_file(pic_path, pic_file_bytes(p, palette_file_bytes(registers)), error);
}

bool palette_to_png(const std::string& palette_path, const std::string& png_path,
                    std::string& error) {
    uint8_t registers[768];
    std::vector<uint8_t> bytes;
    if (!read_whole_file(palette_path, bytes, error))
        return false;
    if (!parse_palette_file(bytes, registers, error)) {
        error = palette_path + ": " + error;
        return false;
    }
    uint8_t rgb8[768];
    registers_to_rgb8(registers, rgb8);

    // Labels in the darkest or the brightest colour, whichever stands out.
    int darkest = 0, brightest = 0;
    // Both searches start from entry 0, so the loop can begin at 1; ties keep the lower index.
    for (int i = 1; i < 256; ++i) {
        if (luminance(rgb8 + i * 3) < luminance(rgb8 + darkest * 3))
            darkest = i;
        if (luminance(rgb8 + i * 3) > luminance(rgb8 + brightest * 3))
            brightest = i;
    }
    const int cell_w = 28, cell_h = 18;
    // The extra pixel each way closes the grid on the right and bottom, giving 449 x 289. The
    // background colour shows through as the grid lines.
    picture chart = blank_picture(16 * cell_w + 1, 16 * cell_h + 1, darkest);
    for (int i = 0; i < 256; ++i) {
        // Sixteen colours a row: index 37 is column 5, row 2, so its cell starts at (140, 36). The
        // fill leaves out the first column and row for the grid.
        int x = (i % 16) * cell_w, y = (i / 16) * cell_h;
        pic_fill(chart, x + 1, y + 1, x + cell_w - 1, y + cell_h - 1, i);
        std::string label = std::to_string(i);
        // Halfway between the two extremes; a cell exactly on it gets the brightest ink.
        int middle = (luminance(rgb8 + darkest * 3) + luminance(rgb8 + brightest * 3)) / 2;
        int ink = luminance(rgb8 + i * 3) > middle ? darkest : brightest;
        // The mask is as large as the chart because mask_paint lines the two up at their top-left
        // corners, so the label can be placed in chart coordinates.
        picture mask = blank_picture(chart.width, chart.height, 0);
        text_to_mask(mask, small_font(), label,
                     x + (cell_w + 1 - text_width(small_font(), label)) / 2, y + 6);
        mask_paint(chart, mask, ink);
    }
    return write_indexed_png(png_path, chart.width, chart.height, chart.pixels.data(), rgb8, error);
}

#ifndef ZANTIK_VERSION
// Used when the build doesn't define a version.
#define ZANTIK_VERSION "unknown"
#endif

namespace {

const char help_text[] =
    "Turns the game's pictures into indexed PNG files and back, and draws a\n"
    "chart of a palette file.\n"
    "\n"
    "  to-png        the picture as an indexed PNG with the palette's colours\n"
    "  from-png      a picture of a PNG: an indexed one keeps its indices,\n"
    "                any other takes the nearest palette colour of each pixel\n"
    "  show-palette  the 256 colours of a palette as a numbered chart\n"
    "  --palette     the palette file (default: the game's standard palette)\n"
    "  --help        this text\n"
    "  --version     the version\n";

}  // namespace

int run_pic_tool(int argc, const char* const* argv) {
    const char* usage =
        "usage: zantik-pic to-png FILE.pic OUT.png [--palette FILE.pal] | "
        "from-png IN.png OUT.pic [--palette FILE.pal] | show-palette FILE.pal OUT.png";
    // Skips the program name, so argc must be at least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("%s\n\n%s", usage, help_text);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("zantik-pic %s\n", ZANTIK_VERSION);
        return 0;
    }
    std::string palette;
    // The option is recognised only after the two paths. Cutting it off lets one count check serve
    // both forms; an empty path after it means the standard palette.
    if (args.size() == 5 && args[3] == "--palette") {
        palette = args[4];
        args.resize(3);
    }
    // show-palette already names its palette as the first path, so the option is refused there.
    if (args.size() != 3 || (args[0] == "show-palette" && !palette.empty())) {
        std::fprintf(stderr, "%s\n", usage);
        return 2;
    }
    std::string error;
    bool done;
    if (args[0] == "to-png") {
        done = pic_to_png(args[1], args[2], palette, error);
    } else if (args[0] == "from-png") {
        done = png_to_pic(args[1], args[2], palette, error);
    } else if (args[0] == "show-palette") {
        done = palette_to_png(args[1], args[2], error);
    } else {
        std::fprintf(stderr, "%s\n", usage);
        return 2;
    }
    // Reached only after one of the three conversions has set `done`; an unknown command has
    // already returned 2.
    if (!done) {
        std::fprintf(stderr, "zantik-pic: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
