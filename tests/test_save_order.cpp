// The order of the system calls of a top-ten save, which no kill can see:
// each new file is on the disk (an fsync after its last write) before the
// first rename, the folder holding the second new file is on the disk
// before the commit rename, and the folder is flushed after each rename.
// This program records the calls by defining fwrite, fflush, fclose, fsync
// and rename itself: the save, linked into it, calls these, which pass each
// call on to the C library and note what it was done to (the path of a
// descriptor comes from /proc/self/fd). A failure can be planted the same
// way: an fsync of one file that fails as a full disk's would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/services.h"
#include "scores/high_scores.h"
#include "test_support.h"

#ifdef __linux__
#include <dlfcn.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

struct file_call {
    std::string what;  // "write", "fsync", "rename"
    std::string path;  // the file or folder; for a rename, the new name
    std::string from;  // for a rename, the old name
};

struct call_record {
    bool on = false;
    std::string folder;      // only calls on paths in here are kept
    std::string fail_fsync;  // an fsync of this path fails with ENOSPC
    std::vector<file_call> calls;
};

call_record& record() {
    static call_record r;
    return r;
}

std::string path_of_descriptor(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

bool kept(const std::string& path) {
    const call_record& r = record();
    return r.on && path.compare(0, r.folder.size(), r.folder) == 0;
}

void note(const char* what, const std::string& path, const std::string& from = "") {
    const int saved = errno;
    if (kept(path)) {
        record().calls.push_back({what, path, from});
    }
    errno = saved;
}

void note_stream(const char* what, std::FILE* stream) {
    if (record().on && stream != nullptr) {
        note(what, path_of_descriptor(fileno(stream)));
    }
}

template <typename function>
function next_of(const char* name) {
    return reinterpret_cast<function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" size_t fwrite(const void* data, size_t size, size_t count, std::FILE* stream) {
    static const auto real = next_of<size_t (*)(const void*, size_t, size_t, std::FILE*)>("fwrite");
    note_stream("write", stream);
    return real(data, size, count, stream);
}

extern "C" int fflush(std::FILE* stream) {
    static const auto real = next_of<int (*)(std::FILE*)>("fflush");
    if (stream != nullptr && __fpending(stream) > 0) {
        note_stream("write", stream);
    }
    return real(stream);
}

extern "C" int fclose(std::FILE* stream) {
    static const auto real = next_of<int (*)(std::FILE*)>("fclose");
    if (__fpending(stream) > 0) {
        note_stream("write", stream);
    }
    return real(stream);
}

extern "C" int fsync(int fd) {
    static const auto real = next_of<int (*)(int)>("fsync");
    if (record().on) {
        const std::string path = path_of_descriptor(fd);
        note("fsync", path);
        if (!record().fail_fsync.empty() && path == record().fail_fsync) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = next_of<int (*)(const char*, const char*)>("rename");
    note("rename", to, from);
    return real(from, to);
}

namespace {

namespace fs = std::filesystem;

struct save_setup {
    std::string folder, names, scores, names_new, scores_new;
};

// A folder holding an old pair; the paths as /proc/self/fd shows them.
save_setup old_pair() {
    save_setup s;
    s.folder = fs::canonical(make_scratch_folder()).string();
    s.names = s.folder + "/topnames.top";
    s.scores = s.folder + "/topscore.top";
    s.names_new = s.folder + "/.topnames.top.new";
    s.scores_new = s.folder + "/.topscore.top.new";
    write_file(s.names, bytes_of("OLD\r\n"));
    write_file(s.scores, word_bytes({7}));
    set_game_folder(s.folder.c_str());
    return s;
}

std::vector<file_call> recorded_save(const save_setup& s, bool& saved) {
    call_record& r = record();
    r.calls.clear();
    r.folder = s.folder;
    r.on = true;
    saved = replace_file_pair(names_file, bytes_of("NEW\r\n"), scores_file, word_bytes({9}));
    r.on = false;
    r.fail_fsync.clear();
    return r.calls;
}

std::string listing(const std::vector<file_call>& calls) {
    std::string text;
    for (const file_call& c : calls) {
        text += "  " + c.what + " " + (c.from.empty() ? "" : c.from + " -> ") + c.path + "\n";
    }
    return text;
}

int first_index(const std::vector<file_call>& calls, const std::string& what,
                const std::string& path, int from = 0) {
    for (int i = from; i < static_cast<int>(calls.size()); ++i) {
        if (calls[i].what == what && (path.empty() || calls[i].path == path)) {
            return i;
        }
    }
    return -1;
}

int last_index(const std::vector<file_call>& calls, const std::string& what,
               const std::string& path) {
    for (int i = static_cast<int>(calls.size()) - 1; i >= 0; --i) {
        if (calls[i].what == what && calls[i].path == path) {
            return i;
        }
    }
    return -1;
}

}  // namespace

TEST(save_order, each_new_file_and_the_folder_are_on_the_disk_before_the_commit) {
    const save_setup s = old_pair();
    bool saved = false;
    const std::vector<file_call> calls = recorded_save(s, saved);
    ASSERT_TRUE(saved) << last_file_error();
    const std::string shown = listing(calls);
    const int commit = first_index(calls, "rename", "");
    ASSERT_GE(commit, 0) << "no rename:\n" << shown;
    EXPECT_EQ(calls[commit].from, s.names_new) << shown;
    EXPECT_EQ(calls[commit].path, s.names) << shown;
    for (const std::string& temporary : {s.names_new, s.scores_new}) {
        const int written = last_index(calls, "write", temporary);
        ASSERT_GE(written, 0) << temporary << " never written:\n" << shown;
        const int synced = first_index(calls, "fsync", temporary, written);
        EXPECT_TRUE(synced >= 0 && synced < commit)
            << temporary << " is not on the disk after its last write before the first rename:\n"
            << shown;
    }
    const int second_made = first_index(calls, "write", s.scores_new);
    const int folder_synced = first_index(calls, "fsync", s.folder, second_made);
    EXPECT_TRUE(folder_synced >= 0 && folder_synced < commit)
        << "the folder holding " << s.scores_new << " is not on the disk before the commit:\n"
        << shown;
    int renames = 0;
    for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
        if (calls[i].what != "rename") {
            continue;
        }
        ++renames;
        const int next_rename = first_index(calls, "rename", "", i + 1);
        const int flushed = first_index(calls, "fsync", s.folder, i + 1);
        EXPECT_TRUE(flushed >= 0 && (next_rename < 0 || flushed < next_rename))
            << "no flush of the folder after the rename to " << calls[i].path << ":\n"
            << shown;
    }
    EXPECT_EQ(renames, 2) << shown;
    EXPECT_EQ(read_file(s.names), bytes_of("NEW\r\n"));
    EXPECT_EQ(read_file(s.scores), word_bytes({9}));
}

// The first new file was written; the second cannot be put on the disk.
// Both old files stay and no new file is left behind.
TEST(save_order, a_save_whose_second_file_fails_leaves_nothing_behind) {
    const save_setup s = old_pair();
    record().fail_fsync = s.scores_new;
    bool saved = true;
    const std::vector<file_call> calls = recorded_save(s, saved);
    EXPECT_FALSE(saved);
    EXPECT_GE(first_index(calls, "fsync", s.names_new), 0)
        << "the first new file was never written:\n"
        << listing(calls);
    EXPECT_NE(std::string(last_file_error()).find("topscore.top"), std::string::npos)
        << last_file_error();
    EXPECT_EQ(folder_listing(s.folder), (std::vector<std::string>{"topnames.top", "topscore.top"}));
    EXPECT_EQ(read_file(s.names), bytes_of("OLD\r\n"));
    EXPECT_EQ(read_file(s.scores), word_bytes({7}));
}

#else

TEST(save_order, each_new_file_and_the_folder_are_on_the_disk_before_the_commit) {
    GTEST_SKIP() << "the calls are recorded through Linux's /proc/self/fd";
}

#endif
