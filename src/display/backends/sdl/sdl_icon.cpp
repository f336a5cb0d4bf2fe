// The window's icon: the emblem picture from the game's folders, in the
// middle of a square with its background see-through, as the installed
// icons show it.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/sdl/sdl_window.h"
#include "display/files/file_names.h"
#include "display/files/game_folder.h"
#include "display/formats/emblem.h"
#include "display/formats/icon_image.h"
#include "display/formats/whole_file.h"
#include "display/platform/machine_sizes.h"
#include "display/platform/standard_palette.h"

namespace {

// A game file's bytes; empty when it cannot be read (no icon, or the
// standard colours).
std::vector<uint8_t> game_file_bytes(const char* name) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_whole_file(game_file_path(name, false), bytes, error))
        bytes.clear();
    return bytes;
}

}  // namespace

void set_emblem_icon(SDL_Window* window) {
    std::vector<uint8_t> picture = game_file_bytes("pxqlogo.pic");
    if (picture.empty())
        return;
    uint8_t registers[register_block_size];
    if (!decode_palette_file(game_file_bytes(palette_file), registers)) {
        standard_palette(registers);
    }
    emblem_picture emblem;
    if (!decode_emblem(picture, registers, emblem))
        return;
    // As large as the emblem's longer side: each pixel the emblem's own.
    rgba_image square = icon_from_emblem(emblem, std::max(emblem.width, emblem.height));
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(square.rgba.data(), square.width, square.height, 32,
                                           square.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
