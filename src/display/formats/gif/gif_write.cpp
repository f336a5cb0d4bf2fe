// Animated GIF output through giflib, made in memory.
#include "display/formats/gif/gif_write.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

#include "display/formats/whole_file.h"

namespace {

// giflib hands each piece of output to this callback; UserData is the vector given to EGifOpen.
// Returning the full size reports that everything was taken.
int on_write(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

struct map_deleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using colour_map = std::unique_ptr<ColorMapObject, map_deleter>;

colour_map map_of(const gif_palette& palette) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].Red = palette[3 * i];
        colours[i].Green = palette[3 * i + 1];
        colours[i].Blue = palette[3 * i + 2];
    }
    // giflib copies the colours into its own map, so the local array may go out of scope.
    return colour_map(GifMakeMapObject(256, colours));
}

// The palette used by the most frames.
size_t most_used_palette(const gif_clip& clip) {
    // Needs at least one palette, which encode_gif checks, and frame palette numbers within the
    // list. On a tie the lowest number wins: uses of 2, 5, 5 give 1.
    std::vector<size_t> uses(clip.palettes.size(), 0);
    for (const gif_frame& frame : clip.frames) {
        ++uses[frame.palette];
    }
    return static_cast<size_t>(std::max_element(uses.begin(), uses.end()) - uses.begin());
}

// The application extension that makes a viewer loop the clip for ever.
bool put_loop(GifFileType* gif) {
    // The last two bytes are the repeat count, low byte first; 0 means without end.
    const GifByteType loop[3] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
           EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool put_frame(GifFileType* gif, const gif_clip& clip, const gif_frame& frame, size_t global) {
    GraphicsControlBlock control{};
    // The drawn pixels stay on the screen, which the next frame needs because it may cover only a
    // changed rectangle.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = frame.delay_cs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    // The control block applies to the image that follows it, so it is written before the image
    // descriptor.
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
        GIF_OK) {
        return false;
    }
    // A null map makes the frame use the global table, saving a 768-byte local one.
    colour_map own = frame.palette == global ? nullptr : map_of(clip.palettes[frame.palette]);
    // giflib forgets a frame's own table, unfreed, when the next frame
    // has none: it is freed here first.
    if (own == nullptr && gif->Image.ColorMap != nullptr) {
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
    if (EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, own.get()) !=
        GIF_OK) {
        return false;
    }
    for (int y = 0; y < frame.height; ++y) {
        // EGifPutLine takes a non-const row, hence the cast. Rows lie frame.width apart, so pixels
        // must hold width x height entries.
        auto* row =
            const_cast<GifPixelType*>(frame.pixels.data() + static_cast<size_t>(y) * frame.width);
        if (EGifPutLine(gif, row, frame.width) != GIF_OK) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool encode_gif(const gif_clip& clip, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (clip.frames.empty() || clip.palettes.empty()) {
        return false;
    }
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, on_write, &error);
    if (gif == nullptr) {
        return false;
    }
    // Set before the screen descriptor, which writes the header: the extension blocks need the
    // GIF89 version.
    EGifSetGifVersion(gif, true);
    const size_t global = most_used_palette(clip);
    colour_map global_map = map_of(clip.palettes[global]);
    bool ok = EGifPutScreenDesc(gif, clip.width, clip.height, 8, 0, global_map.get()) == GIF_OK &&
              put_loop(gif);
    for (size_t i = 0; ok && i < clip.frames.size(); ++i) {
        ok = put_frame(gif, clip, clip.frames[i], global);
    }
    // The close stands left of the && so that it runs, and releases the giflib state, even when a
    // frame failed. After a failure bytes may hold part of a file.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

bool write_gif(const std::string& path, const gif_clip& clip, std::string& error) {
    std::vector<uint8_t> bytes;
    // The whole clip is encoded in memory first, so a clip that cannot be encoded never reaches
    // the file.
    if (!encode_gif(clip, bytes)) {
        error = "cannot write " + path + ": the clip cannot be encoded";
        return false;
    }
    return write_whole_file(path, bytes, error);
}
