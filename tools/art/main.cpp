// zantik-art DIR: writes the standard palette and the pictures into DIR.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "art.h"
#include "pic_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zantik-art DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A directory that already exists is no error here. Status 1 means a failed write or
    // directory, 2 wrong usage.
    if (ec) {
        std::fprintf(stderr, "zantik-art: cannot create %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // The first failure ends the run; files written before it stay in the folder, so a nonzero
    // status can leave a partial set.
    for (const art_file& f : art_files()) {
        std::string error;
        if (!write_whole_file(dir + "/" + f.name, f.bytes, error)) {
            std::fprintf(stderr, "zantik-art: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
