// Bytes held in memory handed on as a stream, the same on every system.
#include <cerrno>
#include <cstdio>

#include "display/file_system/file_system.h"

// Written into a temporary file and wound back to its start; when they
// cannot all be written the file is closed again, keeping the errno of
// the failure.
std::FILE* stream_of_bytes(const std::vector<uint8_t>& bytes) {
    std::FILE* stream = open_temporary_file();
    if (stream == nullptr) {
        return nullptr;
    }
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) ||
        std::fflush(stream) != 0) {
        const int error = errno;
        std::fclose(stream);
        errno = error;
        return nullptr;
    }
    std::rewind(stream);
    return stream;
}
