// Reading handles of the game's files.
#include <cerrno>
#include <cstdio>
#include <string>

#include "display/file_system/file_system.h"
#include "display/files/file_pair.h"
#include "display/files/game_folder.h"
#include "display/files/path_checks.h"
#include "display/recording/replay.h"
#include "display/services.h"

struct game_file_data {
    FILE* stream = nullptr;
    file_mode mode = file_mode::read_bytes;
    bool text_ended = false;  // byte 26 seen in text reading
    int read_error = 0;       // the errno of the first failed read
    std::string path;
};

namespace {

// A reading handle on an open stream of the file at path.
game_file handle_on(FILE* stream, const std::string& path, file_mode mode) {
    game_file file(new game_file_data);
    file->stream = stream;
    file->mode = mode;
    file->path = path;
    return file;
}

// Opens without waiting (a named pipe or a device would block) and keeps
// only regular files. Links are followed as the file system's own checks
// allow (display/file_system/file_system.h, final_path), whatever the
// kernel's settings.
game_file open_for_reading(const std::string& path, file_mode mode) {
    std::string final_file;
    if (!follow_links(path, final_file)) {
        return nullptr;
    }
    switch (kind_of_path(path)) {
        case path_kind::missing:
            file_missing() = errno == ENOENT;
            set_error(path, "cannot open", errno);
            return nullptr;
        case path_kind::other:
            set_not_a_file(path);
            return nullptr;
        case path_kind::regular:
            break;
    }
    FILE* stream = open_regular_file(path);
    if (stream == nullptr) {
        if (errno == EINVAL) {
            set_not_a_file(path);
        } else {
            file_missing() = errno == ENOENT;
            set_error(path, "cannot open", errno);
        }
        return nullptr;
    }
    return handle_on(stream, path, mode);
}

// A reading handle on what a replayed read found.
game_file replayed_file(const std::string& path, file_mode mode, file_outcome outcome,
                        const std::vector<uint8_t>& bytes) {
    if (outcome == file_outcome::missing) {
        file_missing() = true;
        set_error(path, "cannot open", ENOENT);
        return nullptr;
    }
    if (outcome == file_outcome::unreadable) {
        file_error() = "cannot open " + path + ": it could not be read when the run was recorded";
        return nullptr;
    }
    FILE* stream = stream_of_bytes(bytes);
    if (stream == nullptr) {
        set_error(path, "cannot open", errno);
        return nullptr;
    }
    return handle_on(stream, path, mode);
}

int next_char(game_file_data& file) {
    const int c = std::fgetc(file.stream);
    if (c == EOF && std::ferror(file.stream) && file.read_error == 0) {
        file.read_error = errno != 0 ? errno : EIO;
    }
    return c;
}

// One character of text reading: 13 10 comes in as 10, 26 ends the text.
int read_text_char(game_file_data& file) {
    if (file.text_ended) {
        return end_of_file;
    }
    int c = next_char(file);
    if (c == 26) {
        file.text_ended = true;
        return end_of_file;
    }
    if (c == 13) {
        const int next = next_char(file);
        if (next == 10) {
            return 10;
        }
        if (next != EOF) {
            std::ungetc(next, file.stream);
        }
    }
    return c == EOF ? end_of_file : c;
}

}  // namespace

void game_file_closer::operator()(game_file_data* file) const {
    if (file->stream != nullptr) {
        std::fclose(file->stream);
    }
    delete file;
}

game_file open_file(const char* name, file_mode mode) {
    file_missing() = false;
    if (!plain_file_name(name)) {
        file_error() = std::string("not a plain file name: ") + (name ? name : "");
        return nullptr;
    }
    const std::string path = game_file_path(name, false);
    // A recording holds what the reads of the files that are not art (the
    // top ten) found; a replay gives them back.
    const bool answered = !is_art_file(name);
    file_outcome outcome = file_outcome::bytes;
    std::vector<uint8_t> bytes;
    if (answered && replayed_file_read(name, outcome, bytes)) {
        return replayed_file(path, mode, outcome, bytes);
    }
    game_file file = open_for_reading(path, mode);
    if (answered) {
        outcome = file ? file_outcome::bytes
                       : (file_missing() ? file_outcome::missing : file_outcome::unreadable);
        record_file_read(name, outcome, file ? file->stream : nullptr);
    }
    return file;
}

game_file open_pending_second(const char* first, const char* second, file_mode mode) {
    const std::string path = pending_second_of_pair(first, second);
    return path.empty() ? nullptr : open_for_reading(path, mode);
}

bool last_file_missing() {
    return file_missing();
}

int read_byte(game_file& file) {
    if (!file) {
        return end_of_file;
    }
    if (file->mode == file_mode::read_text) {
        return read_text_char(*file);
    }
    const int c = next_char(*file);
    return c == EOF ? end_of_file : c;
}

// Bytes come in one read of the stream; text goes character by character.
int read_bytes(game_file& file, uint8_t* buffer, int count) {
    if (file && file->mode == file_mode::read_bytes && count > 0) {
        const size_t got = std::fread(buffer, 1, static_cast<size_t>(count), file->stream);
        if (got < static_cast<size_t>(count) && std::ferror(file->stream) &&
            file->read_error == 0) {
            file->read_error = errno != 0 ? errno : EIO;
        }
        return static_cast<int>(got);
    }
    int done = 0;
    while (done < count) {
        const int c = read_byte(file);
        if (c == end_of_file) {
            break;
        }
        buffer[done++] = static_cast<uint8_t>(c);
    }
    return done;
}

int read_text_line(game_file& file, char* buffer, int size) {
    if (!file || size < 1) {
        return 0;
    }
    int length = 0;
    while (length < size - 1) {
        const int c = read_byte(file);
        if (c == end_of_file) {
            break;
        }
        buffer[length++] = static_cast<char>(c);
        if (c == 10) {
            break;
        }
    }
    if (length == 0) {
        return 0;
    }
    buffer[length] = '\0';
    return length;
}

bool close_file(game_file& file) {
    if (!file) {
        return false;
    }
    bool ok = true;
    if (file->read_error != 0) {
        set_error(file->path, "cannot read", file->read_error);
        ok = false;
    }
    file.reset();
    return ok;
}

const char* last_file_error() {
    return file_error().c_str();
}
