// The window's icon: the emblem picture from the game's folders.
#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/backends/sdl/emblem.h"
#include "display/backends/sdl/sdl_window.h"
#include "display/platform/file_names.h"
#include "display/platform/game_folder.h"
#include "display/platform/machine_sizes.h"
#include "display/platform/standard_palette.h"

namespace {

std::vector<uint8_t> read_whole_file(const char* name) {
    std::ifstream in(game_file_path(name, false), std::ios::binary);
    if (!in)
        return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void set_emblem_icon(SDL_Window* window) {
    std::vector<uint8_t> picture = read_whole_file("pxqlogo.pic");
    if (picture.empty())
        return;
    uint8_t registers[register_block_size];
    if (!decode_palette_file(read_whole_file(palette_file), registers)) {
        standard_palette(registers);
    }
    emblem_picture emblem;
    if (!decode_emblem(picture, registers, emblem))
        return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(emblem.argb.data(), emblem.width, emblem.height, 32,
                                           emblem.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
