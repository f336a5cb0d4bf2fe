/*
 * Loads a file into a vector or replaces a file with a vector's bytes, giving a readable reason on
 * failure. Reading checks the kind of path, opens it, and collects chunks up to a fixed limit;
 * writing is left to write_beside_and_replace. The stream is held by a unique_ptr, so every return
 * closes it.
 */
#include "display/formats/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "display/file_system/durable_file.h"
#include "display/file_system/file_system.h"

namespace {

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using open_stream = std::unique_ptr<std::FILE, file_closer>;

constexpr long max_read_size = 64L * 1024 * 1024;

std::string reason(const std::string& what, const std::string& path, int error_number) {
    return what + " " + path + ": " + std::strerror(error_number);
}

}  // namespace

// Only a regular file is read, and it is opened without waiting, so that
// a named pipe or a device in its place cannot hang the reader.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    switch (kind_of_path(path)) {
        case path_kind::missing:
            error = reason("cannot open", path, errno);
            return false;
        case path_kind::other:
            error = "cannot open " + path + ": not a regular file";
            return false;
        case path_kind::regular:
            break;
    }
    open_stream f(open_regular_file(path));
    if (!f) {
        // The path may have changed since kind_of_path looked at it, so the opening can still find
        // something that is not a regular file; EINVAL is taken to mean that.
        error = errno == EINVAL ? "cannot open " + path + ": not a regular file"
                                : reason("cannot open", path, errno);
        return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, f.get());
        // fread returns 0 both at the end and on an error, and only ferror tells them apart.
        if (got == 0 && std::ferror(f.get())) {
            error = reason("cannot read", path, errno != 0 ? errno : EIO);
            return false;
        }
        if (got == 0) {
            break;
        }
        // Tested before the chunk is added, so bytes never grows past the limit; a file of exactly
        // 64 MiB is accepted. After a failure bytes may hold the part already read.
        if (static_cast<long>(bytes.size() + got) > max_read_size) {
            error = path + ": file too large";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return true;
}

// The file replaced in one rename (display/file_system/durable_file.h).
bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& error) {
    return write_beside_and_replace(path, bytes, error);
}
