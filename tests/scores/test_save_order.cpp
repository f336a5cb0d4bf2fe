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

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "display/recording/replay.h"
#include "display/services.h"
#include "scores/high_scores.h"
#include "test_support.h"

#ifdef __linux__
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

struct file_call {
    std::string what;  // "write", "fsync", "rename"
    std::string path;  // the file or folder; for a rename, the new name
    std::string from;  // for a rename, the old name
};

struct call_record {
    bool on = false;
    std::string folder;            // only calls on paths in here are kept
    std::string fail_fsync;        // an fsync of a path beginning so fails with ENOSPC
    std::string full_while;        // every fsync fails with ENOSPC while this file is there
    std::string fail_rename_to;    // renames onto this path fail with EPERM
    int renames_to_fail = 0;       // ... this many times
    std::string fail_rename_from;  // renames of a path beginning so fail with EPERM
    bool no_flock = false;         // flock fails with ENOLCK, as on some network file systems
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
        const std::string& fail = record().fail_fsync;
        const std::string& full_while = record().full_while;
        if ((!fail.empty() && path.compare(0, fail.size(), fail) == 0) ||
            (!full_while.empty() && access(full_while.c_str(), F_OK) == 0)) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd);
}

extern "C" int flock(int fd, int operation) {
    static const auto real = next_of<int (*)(int, int)>("flock");
    if (record().on && (operation & LOCK_EX) != 0) {
        note("flock", path_of_descriptor(fd));
    }
    if (record().no_flock) {
        errno = ENOLCK;
        return -1;
    }
    return real(fd, operation);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = next_of<int (*)(const char*, const char*)>("rename");
    note("rename", to, from);
    call_record& r = record();
    if (r.on && r.renames_to_fail > 0 && r.fail_rename_to == to) {
        --r.renames_to_fail;
        errno = EPERM;
        return -1;
    }
    if (r.on && !r.fail_rename_from.empty() &&
        std::string(from).compare(0, r.fail_rename_from.size(), r.fail_rename_from) == 0) {
        errno = EPERM;
        return -1;
    }
    return real(from, to);
}

namespace {

namespace fs = std::filesystem;

// Whole scores files, old and new.
std::vector<uint8_t> old_scores() {
    return word_bytes({7, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}
std::vector<uint8_t> new_scores() {
    return word_bytes({9, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

struct save_setup {
    std::string folder, names, scores;
};

// A folder holding an old pair; the paths as /proc/self/fd shows them.
save_setup old_pair() {
    save_setup s;
    s.folder = fs::canonical(make_scratch_folder()).string();
    s.names = s.folder + "/topnames.top";
    s.scores = s.folder + "/topscore.top";
    write_file(s.names, bytes_of("OLD\r\n"));
    write_file(s.scores, old_scores());
    set_game_folder(s.folder.c_str());
    return s;
}

std::vector<file_call> recorded_save(const save_setup& s, bool& saved) {
    call_record& r = record();
    r.calls.clear();
    r.folder = s.folder;
    r.on = true;
    saved = replace_file_pair(names_file, bytes_of("NEW\r\n"), scores_file, new_scores());
    r.on = false;
    r.fail_fsync.clear();
    r.full_while.clear();
    r.renames_to_fail = 0;
    r.fail_rename_from.clear();
    return r.calls;
}

std::string listing(const std::vector<file_call>& calls) {
    std::string text;
    for (const file_call& c : calls) {
        text += "  " + c.what + " " + (c.from.empty() ? "" : c.from + " -> ") + c.path + "\n";
    }
    return text;
}

// The index of the first call of that kind (on that path, unless empty)
// at or after from; -1 when there is none.
int first_index(const std::vector<file_call>& calls, const std::string& what,
                const std::string& path, int from = 0) {
    for (size_t i = from > 0 ? static_cast<size_t>(from) : 0; i < calls.size(); ++i) {
        const file_call& c = calls[i];
        if (c.what == what && (path.empty() || c.path == path)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The first path a call was made on that begins with prefix.
std::string path_beginning(const std::vector<file_call>& calls, const std::string& prefix) {
    for (const file_call& c : calls) {
        if (c.path.compare(0, prefix.size(), prefix) == 0) {
            return c.path;
        }
    }
    return "";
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
    const std::string names_new = path_beginning(calls, s.folder + "/.topnames.top.new-");
    const std::string scores_new = path_beginning(calls, s.folder + "/.topscore.top.new-");
    ASSERT_NE(names_new, "") << shown;
    ASSERT_NE(scores_new, "") << shown;
    const int commit = first_index(calls, "rename", "");
    ASSERT_GE(commit, 0) << "no rename:\n" << shown;
    EXPECT_EQ(calls[commit].from, names_new) << shown;
    EXPECT_EQ(calls[commit].path, s.names) << shown;
    for (const std::string& temporary : {names_new, scores_new}) {
        const int written = last_index(calls, "write", temporary);
        ASSERT_GE(written, 0) << temporary << " never written:\n" << shown;
        const int synced = first_index(calls, "fsync", temporary, written);
        EXPECT_TRUE(synced >= 0 && synced < commit)
            << temporary << " is not on the disk after its last write before the first rename:\n"
            << shown;
    }
    const int second_made = first_index(calls, "write", scores_new);
    const int folder_synced = first_index(calls, "fsync", s.folder, second_made);
    EXPECT_TRUE(folder_synced >= 0 && folder_synced < commit)
        << "the folder holding " << scores_new << " is not on the disk before the commit:\n"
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
    EXPECT_EQ(folder_listing(s.folder), (std::vector<std::string>{"topnames.top", "topscore.top"}));
    EXPECT_EQ(read_file(s.names), bytes_of("NEW\r\n"));
    EXPECT_EQ(read_file(s.scores), new_scores());
}

// The scores file a link into another folder: that folder, which holds
// the scores' new copy, is on the disk before the commit too.
TEST(save_order, the_second_files_folder_is_on_the_disk_before_the_commit) {
    const std::string parent = fs::canonical(make_scratch_folder()).string();
    save_setup s;
    s.folder = parent + "/game";
    const std::string elsewhere = parent + "/elsewhere";
    fs::create_directory(s.folder);
    fs::create_directory(elsewhere);
    s.names = s.folder + "/topnames.top";
    s.scores = elsewhere + "/topscore.top";
    write_file(s.names, bytes_of("OLD\r\n"));
    write_file(s.scores, old_scores());
    fs::create_symlink(s.scores, s.folder + "/topscore.top");
    set_game_folder(s.folder.c_str());
    call_record& r = record();
    r.calls.clear();
    r.folder = parent;
    r.on = true;
    const bool saved =
        replace_file_pair(names_file, bytes_of("NEW\r\n"), scores_file, new_scores());
    r.on = false;
    ASSERT_TRUE(saved) << last_file_error();
    const std::vector<file_call>& calls = r.calls;
    const std::string shown = listing(calls);
    const std::string scores_new = path_beginning(calls, elsewhere + "/.topscore.top.new-");
    ASSERT_NE(scores_new, "") << shown;
    const int commit = first_index(calls, "rename", s.names);
    ASSERT_GE(commit, 0) << shown;
    const int folder_synced =
        first_index(calls, "fsync", elsewhere, last_index(calls, "write", scores_new));
    EXPECT_TRUE(folder_synced >= 0 && folder_synced < commit)
        << "the folder holding " << scores_new << " is not on the disk before the commit:\n"
        << shown;
    EXPECT_EQ(read_file(s.scores), new_scores());
    EXPECT_EQ(folder_listing(elsewhere), (std::vector<std::string>{"topscore.top"}));
}

// The first new file was written; the second cannot be put on the disk.
// Both old files stay and no new file is left behind.
TEST(save_order, a_save_whose_second_file_fails_leaves_nothing_behind) {
    const save_setup s = old_pair();
    // The fsync of the scores' new copy fails: its name is not known
    // beforehand, so every fsync of a file beginning so fails.
    record().fail_fsync = s.folder + "/.topscore.top.new-";
    bool saved = true;
    const std::vector<file_call> calls = recorded_save(s, saved);
    EXPECT_FALSE(saved);
    EXPECT_NE(path_beginning(calls, s.folder + "/.topnames.top.new-"), "")
        << "the first new file was never written:\n"
        << listing(calls);
    EXPECT_NE(std::string(last_file_error()).find("topscore.top"), std::string::npos)
        << last_file_error();
    EXPECT_EQ(folder_listing(s.folder), (std::vector<std::string>{"topnames.top", "topscore.top"}));
    EXPECT_EQ(read_file(s.names), bytes_of("OLD\r\n"));
    EXPECT_EQ(read_file(s.scores), old_scores());
}

// A disk that stays full while the run's recording is on it: the save
// fails for space, the recording gives way (stopped, its file removed,
// one line) and the save, tried again, goes through.
TEST(save_order, a_recording_gives_way_to_a_save_on_a_full_disk) {
    const save_setup s = old_pair();
    fs::create_directory(s.folder + "/replays");
    const std::string run = s.folder + "/replays/run-20260101-120000.zrp";
    std::string error;
    ASSERT_TRUE(start_recording_in_new_file(run, error)) << error;
    record().full_while = run;
    testing::internal::CaptureStderr();
    bool saved = false;
    recorded_save(s, saved);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(saved) << last_file_error();
    EXPECT_FALSE(fs::exists(run));
    EXPECT_EQ(read_file(s.scores), new_scores());
    EXPECT_NE(said.find("the recording " + run + " was removed to make room for the top ten"),
              std::string::npos)
        << said;
    EXPECT_NE(recording_error(), "");
    stop_recording_and_replay();
}

// ---- a commit that cannot half-happen -------------------------------------------

namespace {

// Runs action with the calls recorded and the given failures planted.
void with_failures(const save_setup& s, const std::function<void()>& action) {
    call_record& r = record();
    r.folder = s.folder;
    r.on = true;
    action();
    r.on = false;
    r.renames_to_fail = 0;
    r.fail_rename_from.clear();
}

std::vector<file_call> calls_so_far() {
    return record().calls;
}

// Sets or clears the immutable flag; false where it cannot be set (not
// root, or a file system without it).
bool set_immutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

high_score_table loaded() {
    high_score_table table{};
    load_high_scores(table);
    return table;
}

}  // namespace

TEST(save_commit, scores_refused_after_the_commit_put_the_old_names_back) {
    const save_setup s = old_pair();
    record().fail_rename_to = s.scores;
    record().renames_to_fail = 1;
    bool saved = true;
    recorded_save(s, saved);
    EXPECT_FALSE(saved);
    const std::string error = last_file_error();
    EXPECT_NE(error.find("cannot replace " + s.scores), std::string::npos) << error;
    EXPECT_NE(error.find("both old files were kept"), std::string::npos) << error;
    EXPECT_EQ(read_file(s.names), bytes_of("OLD\r\n"));
    EXPECT_EQ(read_file(s.scores), old_scores());
    EXPECT_EQ(folder_listing(s.folder), (std::vector<std::string>{"topnames.top", "topscore.top"}));
}

// The old names cannot go back either: the names are saved, the scores
// wait in their new copy. The table read meanwhile is the new one, and the
// next start that can finish the save does.
TEST(save_commit, a_save_that_cannot_go_back_is_finished_and_read_as_saved) {
    const save_setup s = old_pair();
    record().fail_rename_to = s.scores;
    record().renames_to_fail = 1;
    record().fail_rename_from = s.folder + "/.topnames.top.old-";
    bool saved = true;
    recorded_save(s, saved);
    EXPECT_FALSE(saved);
    EXPECT_NE(std::string(last_file_error()).find("the next start finishes"), std::string::npos)
        << last_file_error();
    EXPECT_EQ(read_file(s.names), bytes_of("NEW\r\n"));
    EXPECT_EQ(read_file(s.scores), old_scores());

    // A start that cannot finish it (the scores cannot be replaced, the old
    // names cannot go back) still shows the saved table.
    high_score_table table{};
    with_failures(s, [&] {
        record().fail_rename_to = s.scores;
        record().renames_to_fail = 1;
        record().fail_rename_from = s.folder + "/.topnames.top.old-";
        table = loaded();
    });
    EXPECT_STREQ(table[0].name.data(), "NEW\n");
    EXPECT_EQ(table[0].score, 9);

    table = loaded();
    EXPECT_STREQ(table[0].name.data(), "NEW\n");
    EXPECT_EQ(table[0].score, 9);
    EXPECT_EQ(read_file(s.names), bytes_of("NEW\r\n"));
    EXPECT_EQ(read_file(s.scores), new_scores());
    EXPECT_EQ(folder_listing(s.folder), (std::vector<std::string>{"topnames.top", "topscore.top"}));
}

// A committed save whose scores cannot be put in place at the start: the
// old names go back, so the files hold the table before that save.
TEST(save_commit, a_committed_save_that_cannot_be_finished_goes_back_at_the_start) {
    const save_setup s = old_pair();
    record().fail_rename_to = s.scores;
    record().renames_to_fail = 2;
    bool saved = true;
    // The save's own put-back also fails, the start's put-back does not.
    record().fail_rename_from = s.folder + "/.topnames.top.old-";
    recorded_save(s, saved);
    ASSERT_FALSE(saved);
    high_score_table table{};
    with_failures(s, [&] {
        record().fail_rename_to = s.scores;
        record().renames_to_fail = 1;
        table = loaded();
    });
    EXPECT_STREQ(table[0].name.data(), "OLD\n");
    EXPECT_EQ(table[0].score, 7);
    EXPECT_EQ(read_file(s.names), bytes_of("OLD\r\n"));
    EXPECT_EQ(read_file(s.scores), old_scores());
    EXPECT_EQ(folder_listing(s.folder), (std::vector<std::string>{"topnames.top", "topscore.top"}));
}

// An immutable scores file (chattr +i): the save is refused before the
// commit and says so; nothing changes.
TEST(save_commit, an_immutable_scores_file_is_found_before_the_commit) {
    const save_setup s = old_pair();
    if (!set_immutable(s.scores, true)) {
        GTEST_SKIP() << "the immutable flag cannot be set here (needs root and a file system "
                        "that keeps it): "
                     << std::strerror(errno);
    }
    high_score_table table = loaded();
    bool saved = true;
    record().calls.clear();
    with_failures(s, [&] { saved = save_new_entry(table, 22, "ZED"); });
    set_immutable(s.scores, false);
    EXPECT_FALSE(saved);
    const std::vector<file_call> calls = calls_so_far();
    EXPECT_LT(first_index(calls, "rename", ""), 0) << "the save went as far as a rename:\n"
                                                   << listing(calls);
    EXPECT_NE(std::string(last_file_error()).find(s.scores), std::string::npos)
        << last_file_error();
    EXPECT_EQ(read_file(s.names), bytes_of("OLD\r\n"));
    EXPECT_EQ(read_file(s.scores), old_scores());
    EXPECT_EQ(folder_listing(s.folder), (std::vector<std::string>{"topnames.top", "topscore.top"}));
}

// ---- the folders' locks ---------------------------------------------------------------

// Two game folders, each with a top-ten file that is a link into the
// other: whichever the copy's folder is, both folders are locked in the
// same order, so that two copies never each hold one and wait for the
// other.
TEST(save_lock, folders_are_locked_in_one_order_whichever_is_the_game_folder) {
    const std::string parent = fs::canonical(make_scratch_folder()).string();
    const std::string a = parent + "/a";
    const std::string b = parent + "/b";
    fs::create_directory(a);
    fs::create_directory(b);
    write_file(a + "/names-of-b", bytes_of("B\r\n"));
    write_file(a + "/topscore.top", old_scores());
    fs::create_symlink(b + "/names-of-a", a + "/topnames.top");
    write_file(b + "/names-of-a", bytes_of("A\r\n"));
    write_file(b + "/topscore.top", old_scores());
    fs::create_symlink(a + "/names-of-b", b + "/topnames.top");
    std::vector<std::vector<std::string>> orders;
    for (const std::string& game : {a, b}) {
        SCOPED_TRACE(game);
        set_game_folder(game.c_str());
        call_record& r = record();
        r.calls.clear();
        r.folder = parent;
        r.on = true;
        {
            const folder_lock lock = lock_file_pair(names_file, scores_file, 0);
            EXPECT_TRUE(lock) << last_file_error();
        }
        r.on = false;
        std::vector<std::string> order;
        for (const file_call& c : r.calls) {
            if (c.what == "flock") {
                order.push_back(c.path);
            }
        }
        EXPECT_EQ(order.size(), 2u) << listing(r.calls);
        orders.push_back(order);
    }
    EXPECT_EQ(orders[0], orders[1]);
}

// ---- a file system without locks ----------------------------------------------------

// flock fails with ENOLCK: a lock file made exclusively stands for the
// folder's lock, and one left 60 s ago by a copy that ended is taken over.
TEST(save_lock, where_the_file_system_keeps_no_locks_a_lock_file_excludes) {
    const save_setup s = old_pair();
    record().no_flock = true;
    folder_lock first = lock_file_pair(names_file, scores_file, 0);
    ASSERT_TRUE(first) << last_file_error();
    EXPECT_TRUE(fs::exists(s.folder + "/.zantik-lock"));
    const folder_lock second = lock_file_pair(names_file, scores_file, 0);
    EXPECT_FALSE(second) << "a second copy had the lock with the first";
    first.reset();
    EXPECT_FALSE(fs::exists(s.folder + "/.zantik-lock"));
    {
        const folder_lock third = lock_file_pair(names_file, scores_file, 0);
        EXPECT_TRUE(third) << last_file_error();
    }
    write_file(s.folder + "/.zantik-lock", bytes_of("left by a crash"));
    fs::last_write_time(s.folder + "/.zantik-lock",
                        fs::last_write_time(s.folder + "/.zantik-lock") - std::chrono::seconds(60));
    {
        const folder_lock taken_over = lock_file_pair(names_file, scores_file, 0);
        EXPECT_TRUE(taken_over) << last_file_error();
        EXPECT_NE(std::string(last_pair_note()).find("took over the lock file"), std::string::npos)
            << last_pair_note();
    }
    record().no_flock = false;
    EXPECT_EQ(folder_listing(s.folder), (std::vector<std::string>{"topnames.top", "topscore.top"}));
}

// Where flock fails, what is left in the lock file's place and no copy
// holds never blocks a save: a lock file dated in the future (left while
// the clock was ahead) is stale and taken over; something that is not a
// regular file, or a stale lock file that cannot be removed, is named as
// the obstacle it is, not taken for another copy's lock.
TEST(save_lock, a_lock_file_no_copy_holds_never_blocks_a_save) {
    struct leftover_case {
        const char* what;
        std::function<void(const std::string& lock)> plant;
        bool taken;
        const char* says;  // for one that is not taken
        bool immutable_folder = false;
    };
    const leftover_case cases[] = {
        {"dated a day ahead",
         [](const std::string& lock) {
             write_file(lock, bytes_of("left while the clock was ahead"));
             fs::last_write_time(lock, fs::last_write_time(lock) + std::chrono::hours(24));
         },
         true, nullptr},
        {"a folder", [](const std::string& lock) { fs::create_directory(lock); }, false,
         "is in the way (not a regular file)"},
        {"a link", [](const std::string& lock) { fs::create_symlink("/nowhere/at/all", lock); },
         false, "is in the way (not a regular file)"},
        {"stale in a folder where it cannot be removed",
         [](const std::string& lock) {
             write_file(lock, bytes_of("left by a crash"));
             fs::last_write_time(lock, fs::last_write_time(lock) - std::chrono::seconds(60));
         },
         false, "is in the way and cannot be removed", true},
    };
    for (const leftover_case& c : cases) {
        SCOPED_TRACE(c.what);
        const save_setup s = old_pair();
        const std::string lock = s.folder + "/.zantik-lock";
        c.plant(lock);
        if (c.immutable_folder && !set_immutable(s.folder, true)) {
            continue;  // not root, or no such flag here
        }
        record().no_flock = true;
        const folder_lock held = lock_file_pair(names_file, scores_file, 5000);
        record().no_flock = false;
        const std::string error = last_file_error();
        if (c.immutable_folder) {
            set_immutable(s.folder, false);
        }
        EXPECT_EQ(static_cast<bool>(held), c.taken) << error;
        if (!c.taken) {
            EXPECT_NE(error.find(lock), std::string::npos) << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_EQ(error.find("another copy"), std::string::npos) << error;
        }
    }
}

#else

TEST(save_order, each_new_file_and_the_folder_are_on_the_disk_before_the_commit) {
    GTEST_SKIP() << "the calls are recorded through Linux's /proc/self/fd";
}

#endif
