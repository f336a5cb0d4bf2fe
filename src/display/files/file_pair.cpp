// Two files of the game's folder replaced as one (the folder's lock that
// a save holds is folder_lock.cpp).
//
// The protocol. A save writes, beside the files that the two names stand
// for, the first file's new copy (".FIRST.new-XXXXXX"), the second file's
// new copy (".SECOND.new-TAG-XXXXXX", TAG a hash of the first file's new
// bytes) and a second name of the first file as it is (".FIRST.old-XXXXXX",
// a hard link, or a copy where the file system has none), each on the disk
// with its folder. It checks that both files can be replaced, then renames
// the first new copy into place: that rename is the commit point. Then the
// second new copy goes into place and the old first file's name is removed.
// When the second rename fails after all, the old first file is renamed
// back and the second new copy removed: both old files stay.
//
// At the next start, under the lock, finish_file_pair reads what is left:
//   - a first file's new copy: the save had not committed; every file of
//     it is removed;
//   - a second file's new copy whose TAG is the hash of the first file as
//     it is now, exactly a scores file long and the user's own: the save
//     had committed; it goes into place (or, when it cannot, the old first
//     file goes back);
//   - anything else in the save's names that is the user's own regular
//     file is a leftover of a save that was finished or undone: removed.
//     What is not (another user's file, a folder, a pipe, a link) is left
//     alone and named in last_pair_note.
// Only a holder of the folder's lock writes or removes these files; their
// unpredictable names keep anything else in the folder from blocking them.
#include "display/files/file_pair.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "display/file_system/durable_file.h"
#include "display/file_system/file_system.h"
#include "display/files/file_names.h"
#include "display/files/game_folder.h"
#include "display/files/path_checks.h"
#include "display/recording/replay.h"
#include "display/services.h"

namespace {

// The second file's length: a scores file of ten 16-bit words.
constexpr long long second_file_size = 20;
// The first file of a pair is a few hundred bytes; one longer than this is
// none the game wrote, and is not read for the tie.
constexpr long long tie_read_limit = 64 * 1024;

// 64-bit FNV-1a, as 16 hexadecimal digits.
std::string tie_of(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ULL;
    for (const uint8_t b : bytes) {
        hash = (hash ^ b) * 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

bool read_bounded(const std::string& path, long long limit, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::FILE* stream = open_regular_file(path);
    if (stream == nullptr) {
        return false;
    }
    uint8_t chunk[4096];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, stream);
        if (got == 0) {
            ok = !std::ferror(stream);
            break;
        }
        if (static_cast<long long>(bytes.size() + got) > limit) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(stream);
    return ok;
}

namespace {

// The tie of the first file as it is now: empty when there is no file (a
// missing first file ties to the hash of no bytes) that can be read.
std::string tie_of_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (kind_of_path(path) == path_kind::missing && errno == ENOENT) {
        return tie_of(bytes);
    }
    return read_bounded(path, tie_read_limit, bytes) ? tie_of(bytes) : std::string();
}

bool is_random_part(const std::string& text) {
    if (text.size() != 6) {
        return false;
    }
    for (const char c : text) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

bool is_tag(const std::string& text) {
    if (text.size() != 16) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The save's files found beside a pair's two files.
struct leftover {
    std::string path;
    std::string tag;  // the second file's new copies only
    bool usable;      // the user's own regular file of one name
};
struct pair_leftovers {
    std::vector<leftover> first_new, second_new, first_old;
};

// The save's files beside `file` whose names begin with prefix. A new copy
// is usable when it is the user's own regular file of one name; the old
// first file's second name shares the first file's until the commit.
void look_for(const std::string& file, const std::string& prefix, bool tagged, bool shared,
              std::vector<leftover>& found) {
    const std::string folder = folder_of(file);
    for (const std::string& entry : folder_entries(folder)) {
        if (entry.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string rest = entry.substr(prefix.size());
        leftover item;
        if (tagged) {
            if (rest.size() != 23 || rest[16] != '-' || !is_tag(rest.substr(0, 16)) ||
                !is_random_part(rest.substr(17))) {
                continue;
            }
            item.tag = rest.substr(0, 16);
        } else if (!is_random_part(rest)) {
            continue;
        }
        item.path = folder + entry;
        const entry_facts facts = facts_of_entry(item.path);
        item.usable = facts.kind == path_kind::regular && facts.own && (shared || facts.links == 1);
        found.push_back(item);
    }
}

// The fixed names under which saves of earlier versions wrote their new
// copies: never taken as a save of this one, and named.
void note_fixed_names(const std::string& file) {
    const std::string path = folder_of(file) + "." + base_name(file) + ".new";
    if (kind_of_entry(path) != path_kind::missing) {
        add_note("left alone " + path + ": not a file this version of the game wrote");
    }
}

pair_leftovers find_leftovers(const std::string& first_file, const std::string& second_file) {
    pair_leftovers found;
    look_for(first_file, new_copy_prefix(base_name(first_file)), false, false, found.first_new);
    look_for(second_file, new_copy_prefix(base_name(second_file)), true, false, found.second_new);
    look_for(first_file, old_copy_prefix(base_name(first_file)), false, true, found.first_old);
    return found;
}

// Removes a leftover that is the user's own; names the others.
void remove_leftover(const leftover& item) {
    if (!item.usable) {
        add_note("left alone " + item.path + ": not a file this game wrote");
        return;
    }
    remove_file(item.path);
    flush_folder_of(item.path);
}

// A new file under a unique name made from `prefix`, on the disk.
bool write_copy(const std::string& prefix, const std::string& model, const std::string& shown,
                const std::vector<uint8_t>& bytes, std::string& made) {
    made = prefix + "XXXXXX";
    write_step failed = write_step::create;
    if (!write_durable_file(made, true, model, true, bytes, failed)) {
        set_error(shown, failed == write_step::create ? "cannot create a new" : "cannot write",
                  errno);
        made.clear();
        return false;
    }
    return true;
}

// A second name for the first file as it is, so that it can be put back:
// a hard link, or a copy on the disk where links cannot be made. A first
// file that is not there is kept as an empty one, which gives the same
// table.
bool keep_old_first(const std::string& first_file, const std::string& shown, std::string& made) {
    const std::string prefix = folder_of(first_file) + old_copy_prefix(base_name(first_file));
    std::vector<uint8_t> bytes;
    if (kind_of_path(first_file) == path_kind::regular) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::string name = prefix + "XXXXXX";
            std::FILE* reserved = create_unique_file(name);
            if (reserved == nullptr) {
                break;
            }
            std::fclose(reserved);
            remove_file(name);
            if (make_hard_link(first_file, name)) {
                made = name;
                return true;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        if (!read_bounded(first_file, 16 * 1024 * 1024, bytes)) {
            set_error(shown, "cannot keep a copy of", errno != 0 ? errno : EFBIG);
            return false;
        }
    }
    return write_copy(prefix, first_file, shown, bytes, made);
}

// The paths of a pair's two names in the game's folder and the files they
// stand for (through links); false with the reason when a name is no plain
// file name or a link cannot be followed.
struct pair_paths {
    std::string first_path, second_path;  // as the names give them
    std::string first_file, second_file;  // the files they stand for
};

bool paths_of_pair(const char* first, const char* second, pair_paths& paths) {
    if (!plain_file_name(first) || !plain_file_name(second)) {
        file_error() = "not a plain file name";
        return false;
    }
    paths.first_path = game_folder() + "/" + first;
    paths.second_path = game_folder() + "/" + second;
    return follow_links(paths.first_path, paths.first_file) &&
           follow_links(paths.second_path, paths.second_file);
}

// The second file's new copy that a committed save left: tied to the first
// file as it is now, the user's own and exactly a scores file long.
const leftover* committed_second(const pair_leftovers& found, const std::string& first_file) {
    for (const leftover& item : found.first_new) {
        if (item.usable) {
            return nullptr;
        }
    }
    const std::string tie = tie_of_file(first_file);
    const leftover* pending = nullptr;
    for (const leftover& item : found.second_new) {
        if (item.usable && !tie.empty() && item.tag == tie &&
            facts_of_entry(item.path).size == second_file_size) {
            pending = &item;
        }
    }
    return pending;
}

void remove_made(const std::vector<std::string>& made) {
    for (const std::string& path : made) {
        if (!path.empty()) {
            remove_file(path);
            flush_folder_of(path);
        }
    }
}

bool replace_pair_once(const char* first, const std::vector<uint8_t>& first_bytes,
                       const char* second, const std::vector<uint8_t>& second_bytes) {
    pair_paths paths;
    if (!paths_of_pair(first, second, paths) ||
        !file_or_nothing(paths.first_file, paths.first_path) ||
        !file_or_nothing(paths.second_file, paths.second_path)) {
        return false;
    }
    const std::string& first_path = paths.first_path;
    const std::string& second_path = paths.second_path;
    const std::string& first_file = paths.first_file;
    const std::string& second_file = paths.second_file;
    std::string first_new, second_new, first_old;
    const std::string second_prefix = folder_of(second_file) +
                                      new_copy_prefix(base_name(second_file)) +
                                      tie_of(first_bytes) + "-";
    if (!write_copy(folder_of(first_file) + new_copy_prefix(base_name(first_file)), first_file,
                    first_path, first_bytes, first_new) ||
        !write_copy(second_prefix, second_file, second_path, second_bytes, second_new) ||
        !keep_old_first(first_file, first_path, first_old)) {
        remove_made({second_new, first_new});
        return false;
    }
    // The new files' names are on the disk before the commit, so that a
    // committed save always finds what it needs to finish or go back.
    flush_folder_of(second_new);
    flush_folder_of(first_new);
    if (!file_can_be_replaced(first_file) || !file_can_be_replaced(second_file)) {
        set_error(file_can_be_replaced(first_file) ? second_path : first_path, "cannot replace",
                  errno);
        remove_made({second_new, first_new, first_old});
        return false;
    }
    if (!replace_file(first_new, first_file)) {
        set_error(first_path, "cannot replace", errno);
        remove_made({second_new, first_new, first_old});
        return false;
    }
    flush_folder_of(first_file);
    if (!replace_file(second_new, second_file)) {
        const int error_number = errno;
        if (replace_file(first_old, first_file)) {
            flush_folder_of(first_file);
            remove_made({second_new});
            set_error(second_path, "cannot replace", error_number);
            file_error() += " (both old files were kept)";
        } else {
            set_error(second_path, "cannot replace", error_number);
            file_error() +=
                " (the names were saved without the scores; the next start finishes "
                "the save)";
        }
        return false;
    }
    flush_folder_of(second_file);
    remove_made({first_old});
    return true;
}

bool out_of_space(int error_number) {
#ifdef EDQUOT
    if (error_number == EDQUOT) {
        return true;
    }
#endif
    return error_number == ENOSPC;
}

}  // namespace

// A save that fails for space while the run is recorded is tried again
// once the recording has given way (stopped, its file removed): the top
// ten matters more than the recording of how it was reached.
bool replace_file_pair(const char* first, const std::vector<uint8_t>& first_bytes,
                       const char* second, const std::vector<uint8_t>& second_bytes) {
    if (replay_leaves_files_alone()) {
        return true;
    }
    file_error_number() = 0;
    if (replace_pair_once(first, first_bytes, second, second_bytes)) {
        return true;
    }
    return out_of_space(file_error_number()) && give_way_recording() &&
           replace_pair_once(first, first_bytes, second, second_bytes);
}

bool finish_file_pair(const char* first, const char* second) {
    if (replay_leaves_files_alone()) {
        return true;
    }
    pair_paths paths;
    if (!paths_of_pair(first, second, paths)) {
        return false;
    }
    const std::string& second_path = paths.second_path;
    const std::string& first_file = paths.first_file;
    const std::string& second_file = paths.second_file;
    const pair_leftovers found = find_leftovers(first_file, second_file);
    note_fixed_names(first_file);
    note_fixed_names(second_file);
    bool committed_new = false;
    for (const leftover& item : found.first_new) {
        committed_new = committed_new || item.usable;
    }
    if (committed_new) {
        // Not committed: back. The second file's copies go first, so that
        // a crash in between still finds the first's and goes back again.
        for (const leftover& item : found.second_new) {
            remove_leftover(item);
        }
        for (const leftover& item : found.first_new) {
            remove_leftover(item);
        }
        for (const leftover& item : found.first_old) {
            remove_leftover(item);
        }
        return true;
    }
    const leftover* pending = committed_second(found, first_file);
    bool ok = true;
    if (pending != nullptr) {
        if (!file_or_nothing(second_file, second_path)) {
            return false;
        }
        if (file_can_be_replaced(second_file) && replace_file(pending->path, second_file)) {
            flush_folder_of(second_file);
        } else {
            set_error(second_path, "cannot finish the interrupted save of", errno);
            const leftover* old = nullptr;
            for (const leftover& item : found.first_old) {
                old = item.usable ? &item : old;
            }
            if (old == nullptr || !replace_file(old->path, first_file)) {
                return false;
            }
            // Back to the table before that save.
            flush_folder_of(first_file);
            file_error() += " (the table before that save was put back)";
            ok = false;
        }
    }
    for (const leftover& item : found.second_new) {
        if (&item != pending || !ok) {
            remove_leftover(item);
        }
    }
    for (const leftover& item : found.first_old) {
        if (kind_of_entry(item.path) != path_kind::missing) {
            remove_leftover(item);
        }
    }
    return ok;
}

std::string& pair_note() {
    static std::string note;
    return note;
}

void add_note(const std::string& text) {
    pair_note() += (pair_note().empty() ? "" : "; ") + text;
}

const char* last_pair_note() {
    return pair_note().c_str();
}

std::string pending_second_of_pair(const char* first, const char* second) {
    pair_paths paths;
    if (!paths_of_pair(first, second, paths)) {
        return {};
    }
    const pair_leftovers found = find_leftovers(paths.first_file, paths.second_file);
    const leftover* pending = committed_second(found, paths.first_file);
    return pending != nullptr ? pending->path : std::string();
}
