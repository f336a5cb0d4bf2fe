// A build without giflib (the Windows one) writes no clip.
#include "display/formats/gif/gif_write.h"

bool encode_gif(const gif_clip&, std::vector<uint8_t>& bytes) {
    bytes.clear();
    return false;
}

bool write_gif(const std::string& path, const gif_clip&, std::string& error) {
    error = "cannot write " + path + ": this build of zantik makes no GIF clips";
    return false;
}
