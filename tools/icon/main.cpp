// zantik-icon EMBLEM.pic PALETTE.pal SIZE OUT.png: one of the game's icons,
// a SIZE x SIZE PNG with transparency: the desktop's for the install, the
// browser edition's for its web app manifest.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/formats/emblem.h"
#include "display/formats/icon_image.h"
#include "display/formats/whole_file.h"
#include "icon_png.h"

namespace {

// Returns the exit status for a failed run, so main can return the call directly; bad usage gives
// 2 instead.
int fail(const std::string& why) {
    std::fprintf(stderr, "zantik-icon: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zantik-icon EMBLEM.pic PALETTE.pal SIZE OUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "zantik-icon: SIZE must be 1 to 1024\n");
        return 2;
    }
    std::vector<uint8_t> picture, palette;
    std::string error;
    if (!read_whole_file(argv[1], picture, error) || !read_whole_file(argv[2], palette, error))
        return fail(error);
    uint8_t registers[768];
    if (!decode_palette_file(palette, registers))
        return fail(std::string(argv[2]) + ": not a palette file");
    emblem_picture emblem;
    if (!decode_emblem(picture, registers, emblem))
        return fail(std::string(argv[1]) + ": not a picture file");
    rgba_image icon = icon_from_emblem(emblem, size);

    if (!write_icon_png(argv[4], icon, error))
        return fail(error);
    return 0;
}
