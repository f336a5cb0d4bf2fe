// Tests of the file system layer under the file service, on both systems:
// a replacement that replaces, opens that refuse what is not a regular
// file, exclusive unique new files, flushing; entries, new
// files of a fixed name, a folder's names, the folder's save lock, private
// folders, an old file's owner and permissions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "display/file_system/durable_file.h"
#include "display/file_system/file_system.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Goes through bytes rather than a text stream, so a 13 10 pair or a zero byte stays in the
// string. Tests compare with text this way because a failed check then prints readable words.
std::string text_of(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(file_system, replace_file_puts_the_new_file_in_the_old_ones_place) {
    const std::string folder = make_scratch_folder();
    const std::string target = folder + "/topnames.top";
    write_file(target, bytes_of("old"));
    // Twice: the second replacement meets a file that the first put there.
    for (const char* text : {"new", "newer"}) {
        SCOPED_TRACE(text);
        write_file(folder + "/new", bytes_of(text));
        // The replacement is a move: it takes the name "new" away from the source. The listing
        // below relies on this, since a copy would leave two names there. ASSERT stops the test
        // here because the checks after it mean nothing if the move failed.
        ASSERT_TRUE(replace_file(folder + "/new", target));
        EXPECT_EQ(text_of(target), text);
        EXPECT_EQ(folder_listing(folder), std::vector<std::string>{"topnames.top"});
    }
}

TEST(file_system, replace_file_onto_a_folder_fails_and_keeps_both) {
    const std::string folder = make_scratch_folder();
    // An empty folder is the hardest case for this refusal, because nothing inside it stands in
    // the way of removing it. The call has to fail because the target is a folder, and the new
    // bytes must stay under their own name so that the caller still has them.
    ASSERT_TRUE(fs::create_directory(folder + "/topnames.top"));
    write_file(folder + "/new", bytes_of("new"));
    EXPECT_FALSE(replace_file(folder + "/new", folder + "/topnames.top"));
    EXPECT_NE(errno, 0);
    EXPECT_TRUE(fs::is_directory(folder + "/topnames.top"));
    EXPECT_EQ(text_of(folder + "/new"), "new");
}

// A POSIX system replaces a file that is open; Windows cannot remove an
// open file's name, so there the replacement fails (after its retries)
// and leaves both files whole.
TEST(file_system, a_file_open_for_reading_is_replaced_or_both_are_kept) {
    const std::string folder = make_scratch_folder();
    const std::string target = folder + "/topscore.top";
    write_file(target, bytes_of("old"));
    // Opened with the project's own call rather than fopen, and held open across the replacement,
    // so the test sees what a save does while another program is reading the table.
    std::FILE* reading = open_regular_file(target);
    ASSERT_NE(reading, nullptr);
    write_file(folder + "/new", bytes_of("new"));
#ifdef _WIN32
    EXPECT_FALSE(replace_file(folder + "/new", target));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(text_of(folder + "/new"), "new");
#else
    // On POSIX a rename only changes which file the name stands for. The open stream keeps the old
    // file alive until it is closed, so the read below gets "old" while the name already leads to
    // "new".
    EXPECT_TRUE(replace_file(folder + "/new", target));
#endif
    // The open file still reads the old bytes.
    char got[4] = {};
    // Three bytes go into four zeroed ones, so the fourth ends the string that the next line
    // builds.
    EXPECT_EQ(std::fread(got, 1, 3, reading), 3u);
    EXPECT_EQ(std::string(got), "old");
    std::fclose(reading);
#ifdef _WIN32
    EXPECT_EQ(text_of(target), "old");
    // Once the reader is gone the replacement goes through.
    EXPECT_TRUE(replace_file(folder + "/new", target));
#endif
    // Both systems end in the same state. POSIX got there with the first replacement, Windows with
    // the second, made after the reader had closed.
    EXPECT_EQ(text_of(target), "new");
}

TEST(file_system, kinds_of_paths) {
    const std::string folder = make_scratch_folder();
    write_file(folder + "/file", bytes_of("x"));
    ASSERT_TRUE(fs::create_directory(folder + "/folder"));
    EXPECT_EQ(kind_of_path(folder + "/file"), path_kind::regular);
    // A folder counts as "other", not as "missing". A caller can therefore tell a name that is
    // free to create from one that something unusable occupies.
    EXPECT_EQ(kind_of_path(folder + "/folder"), path_kind::other);
    EXPECT_EQ(kind_of_path(folder + "/missing"), path_kind::missing);
}

TEST(file_system, final_path_of_a_plain_file_or_a_missing_name_leads_to_it) {
    const std::string folder = make_scratch_folder();
    write_file(folder + "/file", bytes_of("old"));
    // The answer may be spelt differently from the question, so the test does not compare strings.
    // It writes "new" through the returned path and reads it back through the original one, which
    // shows that both lead to the same file.
    const std::string file = final_path(folder + "/file");
    ASSERT_FALSE(file.empty());
    // Paths inside the program use forward slashes on both systems; the base name and folder
    // splitting tested below looks for that slash.
    EXPECT_EQ(file.find('\\'), std::string::npos) << file;
    write_file(file, bytes_of("new"));
    EXPECT_EQ(text_of(folder + "/file"), "new") << file;
    // A name that is not there is not an error: it comes back unchanged, so a first save has a
    // path to create.
    EXPECT_EQ(final_path(folder + "/missing"), folder + "/missing");
}

#ifndef _WIN32
TEST(file_system, final_path_follows_links_absolute_and_relative) {
    const std::string folder = make_scratch_folder();
    ASSERT_TRUE(fs::create_directory(folder + "/elsewhere"));
    write_file(folder + "/elsewhere/topnames.top", bytes_of("x"));
    // A relative target counts from the folder that holds the link, not from the current folder.
    // "absolute" needs two steps: to "relative", then to "elsewhere/topnames.top", which must be
    // joined to the scratch folder on the way.
    fs::create_symlink("elsewhere/topnames.top", folder + "/relative");
    fs::create_symlink(folder + "/relative", folder + "/absolute");
    // A link whose target does not exist yields the target's name, so a save through it creates
    // that file instead of replacing the link.
    fs::create_symlink("nothing", folder + "/dangling");
    EXPECT_EQ(final_path(folder + "/absolute"), folder + "/elsewhere/topnames.top");
    EXPECT_EQ(final_path(folder + "/relative"), folder + "/elsewhere/topnames.top");
    EXPECT_EQ(final_path(folder + "/dangling"), folder + "/nothing");
    // Two links that lead to each other would be followed for ever without a limit. The answer is
    // an empty path with the reason in errno, which is cleared first so that an old value cannot
    // pass the check.
    fs::create_symlink("loop-b", folder + "/loop-a");
    fs::create_symlink("loop-a", folder + "/loop-b");
    errno = 0;
    EXPECT_EQ(final_path(folder + "/loop-a"), "");
    EXPECT_EQ(errno, ELOOP);
}
#endif

TEST(file_system, open_regular_file_reads_bytes_and_refuses_the_rest) {
    const std::string folder = make_scratch_folder();
    // These bytes show up a stream opened as text on Windows: 13 10 would shrink to 10 and byte 26
    // would end the file, leaving two bytes of the five.
    write_file(folder + "/file", {'a', 13, 10, 26, 'b'});
    std::FILE* stream = open_regular_file(folder + "/file");
    ASSERT_NE(stream, nullptr);
    // Eight places for a file of five bytes, cut to the count that fread gives, so both missing
    // and extra bytes make the comparison fail.
    std::vector<uint8_t> got(8);
    got.resize(std::fread(got.data(), 1, got.size(), stream));
    std::fclose(stream);
    EXPECT_EQ(got, (std::vector<uint8_t>{'a', 13, 10, 26, 'b'})) << "read as text";

    ASSERT_TRUE(fs::create_directory(folder + "/folder"));
    errno = 0;
    EXPECT_EQ(open_regular_file(folder + "/folder"), nullptr);
    // The two refusals have different codes: EINVAL for something that is there but is not a
    // regular file, ENOENT for nothing at all. A caller can pass over a missing file in silence
    // and still report a folder in its place.
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(open_regular_file(folder + "/missing"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

#ifndef _WIN32
TEST(file_system, open_regular_file_refuses_a_fifo_without_waiting_for_a_writer) {
    const std::string fifo = make_scratch_folder() + "/fifo";
    // A plain open of a FIFO for reading waits until somebody opens it for writing. Nobody does
    // here, so an open that waits would hang this test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    errno = 0;
    EXPECT_EQ(open_regular_file(fifo), nullptr);
    EXPECT_EQ(errno, EINVAL);
}
#endif

TEST(file_system, create_unique_file_makes_new_names_and_never_reuses_one) {
    const std::string folder = make_scratch_folder();
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // Made anew in each round because create_unique_file writes the chosen letters over the
        // six Xs in the caller's string. Passing the same string again would offer a name without
        // Xs, which the next test shows is refused.
        std::string name = folder + "/.topnames.top.XXXXXX";
        std::FILE* stream = create_unique_file(name);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(name.rfind(folder + "/.topnames.top.", 0), 0u) << name;
        // The 21 characters are the slash, the 14 of ".topnames.top." and the six that replaced
        // the Xs. The length must not change.
        EXPECT_EQ(name.size(), folder.size() + 21) << name;
        EXPECT_NE(name.substr(name.size() - 6), "XXXXXX") << name;
        // A stream opened as text on Windows would write 13 13 10 for these two bytes.
        const uint8_t bytes[2] = {13, 10};
        EXPECT_EQ(std::fwrite(bytes, 1, 2, stream), 2u);
        // The flush works on the open stream, so it has to come before fclose.
        EXPECT_TRUE(flush_to_disk(stream));
        std::fclose(stream);
        EXPECT_EQ(read_file(name), (std::vector<uint8_t>{13, 10})) << "written as text";
        // A set drops duplicates, so 20 names at the end mean 20 different ones. The listing then
        // shows that as many files are really in the folder.
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(folder_listing(folder).size(), 20u);
    for (const std::string& name : names) {
        EXPECT_TRUE(remove_file(name));
    }
    EXPECT_TRUE(folder_listing(folder).empty());
    EXPECT_FALSE(remove_file(folder + "/missing"));
}

TEST(file_system, create_unique_file_wants_six_xs) {
    // The name must end in the six Xs, as mkstemp demands; without them there is nothing to vary,
    // and the call refuses instead of creating the plain name.
    std::string name = make_scratch_folder() + "/name";
    errno = 0;
    EXPECT_EQ(create_unique_file(name), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

TEST(file_system, kind_of_entry_does_not_follow_a_link) {
    const std::string folder = make_scratch_folder();
    write_file(folder + "/file", bytes_of("x"));
    ASSERT_TRUE(fs::create_directory(folder + "/folder"));
    EXPECT_EQ(kind_of_entry(folder + "/file"), path_kind::regular);
    EXPECT_EQ(kind_of_entry(folder + "/folder"), path_kind::other);
    errno = 0;
    EXPECT_EQ(kind_of_entry(folder + "/missing"), path_kind::missing);
    EXPECT_EQ(errno, ENOENT);
#ifndef _WIN32
    fs::create_symlink("file", folder + "/link");
    // The same link gets two answers: the entry itself is "other", while the path through it is a
    // regular file. Code that decides about the name in the folder needs the first, code that is
    // going to read needs the second.
    EXPECT_EQ(kind_of_entry(folder + "/link"), path_kind::other);
    EXPECT_EQ(kind_of_path(folder + "/link"), path_kind::regular);
#endif
}

TEST(file_system, create_new_file_writes_a_new_name_and_refuses_one_that_is_there) {
    const std::string folder = make_scratch_folder();
    std::FILE* stream = create_new_file(folder + "/.topnames.top.new");
    ASSERT_NE(stream, nullptr);
    // The four bytes include 13 10, which must reach the disk unchanged; the comparison after the
    // close would show an added 13.
    EXPECT_EQ(std::fwrite("AB\r\n", 1, 4, stream), 4u);
    EXPECT_TRUE(flush_to_disk(stream));
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(read_file(folder + "/.topnames.top.new"), bytes_of("AB\r\n"));
    errno = 0;
    // The second call meets the file the first one made. It must fail without opening it for
    // writing, since an open that cuts the file to nothing would destroy the bytes checked below.
    EXPECT_EQ(create_new_file(folder + "/.topnames.top.new"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(folder + "/.topnames.top.new"), bytes_of("AB\r\n"));
#ifndef _WIN32
    // A link in the name's place is not followed into its target.
    write_file(folder + "/target", bytes_of("kept"));
    fs::create_symlink("target", folder + "/link");
    EXPECT_EQ(create_new_file(folder + "/link"), nullptr);
    EXPECT_EQ(read_file(folder + "/target"), bytes_of("kept"));
#endif
}

TEST(file_system, folder_entries_lists_every_name_but_the_dots) {
    const std::string folder = make_scratch_folder();
    // An empty folder gives an empty list: "." and ".." are left out on both systems.
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{});
    write_file(folder + "/topnames.top", bytes_of("x"));
    // Names that start with a dot have to be listed, because the temporary files of a save begin
    // with one and could not be found again otherwise.
    write_file(folder + "/.topscore.top.Ab3xYz", bytes_of("y"));
    ASSERT_TRUE(fs::create_directory(folder + "/sub"));
    std::vector<std::string> names = folder_entries(folder);
    // A folder gives its names in no fixed order. After sorting, the dot comes first because its
    // code is below the letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".topscore.top.Ab3xYz", "sub", "topnames.top"}));
    // A missing folder gives the same empty list as an empty one, so the result alone does not
    // tell them apart.
    EXPECT_EQ(folder_entries(folder + "/missing"), std::vector<std::string>{});
}

// The folder's save lock: a second holder is refused until the first
// lets go. On Linux no file appears in the folder; on Windows the lock's
// own file does.
TEST(file_system, the_folder_lock_is_one_holders_at_a_time) {
    const std::string folder = make_scratch_folder();
    // Both handles belong to this one process. The lock must therefore go with the handle: a lock
    // kept per process would let the second handle in, and the test would see "taken" twice.
    const int first = open_folder_lock(folder);
    const int second = open_folder_lock(folder);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(try_lock_folder(first), lock_attempt::taken);
    // The attempt answers at once instead of waiting, so a caller chooses itself how long to go on
    // trying.
    EXPECT_EQ(try_lock_folder(second), lock_attempt::held_by_another);
    // Closing the handle is what lets go of the lock. The second handle can then take it without
    // being opened again.
    close_folder_lock(first);
    EXPECT_EQ(try_lock_folder(second), lock_attempt::taken);
    close_folder_lock(second);
#ifdef _WIN32
    // The lock's file is still there after both handles are closed, so its presence does not mean
    // that somebody holds the lock.
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"zantik.lock"});
    // Out of the player's sight in Explorer.
    const DWORD attributes = GetFileAttributesA((folder + "/zantik.lock").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
#else
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{});
#endif
    // A negative number means that the lock could not be opened; handles are zero or above.
    EXPECT_LT(open_folder_lock(folder + "/missing"), 0);
}

TEST(file_system, is_folder_tells_folders_from_the_rest) {
    const std::string root = make_scratch_folder();
    ASSERT_TRUE(make_folder(root + "/folder"));
    write_file(root + "/file", bytes_of("x"));
    // The last case goes through a file as if it were a folder. The system reports that with
    // another error than a missing name, and the answer must still be a plain no.
    const std::vector<std::pair<std::string, bool>> cases = {
        {root, true},
        {root + "/folder", true},
        {root + "/file", false},
        {root + "/missing", false},
        {root + "/file/below", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_folder(c.first), c.second) << c.first;
    errno = 0;
    // Making a folder that is there fails with EEXIST, which lets a caller take "already made" for
    // success. Only the last part of a path is made: with "missing" absent, "missing/below" gives
    // ENOENT.
    EXPECT_FALSE(make_folder(root + "/folder"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(make_folder(root + "/missing/below"));
    EXPECT_EQ(errno, ENOENT);
}

// A player's folder named in letters beyond ASCII: every call takes and
// gives its UTF-8 name (on Windows through the wide calls).
TEST(file_system, names_beyond_ascii_work_in_every_call) {
    // One letter of two bytes in UTF-8 and two of three bytes each, so a call that takes a byte
    // for a character or uses another code page misses the folder.
    const std::string folder = make_scratch_folder() + "/Spiele-\u00dc-\u65e5\u672c";
    const std::string name = "topnames-\u00e9.top";
    const std::string file = folder + "/" + name;
    ASSERT_TRUE(make_folder(folder));
    EXPECT_TRUE(is_folder(folder));
    std::FILE* out = create_new_file(file);
    ASSERT_NE(out, nullptr);
    ASSERT_GE(std::fputs("bytes", out), 0);
    ASSERT_TRUE(flush_to_disk(out));
    std::fclose(out);
    EXPECT_EQ(kind_of_path(file), path_kind::regular);
    EXPECT_EQ(kind_of_entry(file), path_kind::regular);
    // The name must come back byte for byte as it was given, or a name read from the folder could
    // not be matched with one the program built.
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{name});
    std::string beside = folder + "/.new-XXXXXX";
    std::FILE* unique = create_unique_file(beside);
    ASSERT_NE(unique, nullptr);
    std::fputs("newer", unique);
    std::fclose(unique);
    // The unique name, rewritten in place above, is the source here, so this step also tests that
    // its new letters were added to a path beyond ASCII correctly.
    ASSERT_TRUE(replace_file(beside, file));
    std::FILE* in = open_regular_file(file);
    ASSERT_NE(in, nullptr);
    char text[16] = {};
    // Sixteen bytes are asked for and five come, which leaves zeros after them to end the text for
    // the comparison below.
    EXPECT_EQ(std::fread(text, 1, sizeof text, in), 5u);
    std::fclose(in);
    EXPECT_STREQ(text, "newer");
    // Only the last part is compared, because the system may spell the folders before it in
    // another way.
    EXPECT_EQ(final_path(file).substr(final_path(file).size() - name.size()), name);
    const int lock = open_folder_lock(folder);
    ASSERT_GE(lock, 0);
    EXPECT_EQ(try_lock_folder(lock), lock_attempt::taken);
    close_folder_lock(lock);
    EXPECT_TRUE(remove_file(file));
    EXPECT_EQ(kind_of_path(file), path_kind::missing);
}

#ifdef _WIN32
// The manifest every Windows program carries: the C runtime's narrow calls
// take UTF-8, so that a name made by the wide calls opens with fopen too.
TEST(file_system, windows_programs_run_with_utf8_as_their_code_page) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    const std::string folder = make_scratch_folder() + "/Spiele-\u00dc-\u65e5\u672c";
    ASSERT_TRUE(make_folder(folder));
    // The file is made by the narrow call and looked for through folder_entries. If the two
    // disagreed about the code page, fopen would fail or the file would land in another folder.
    std::FILE* out = std::fopen((folder + "/narrow.txt").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"narrow.txt"});
}
#endif

TEST(file_system, absolute_paths_start_at_a_root) {
    // Each path has two answers because the systems differ. "C:Users" is not absolute even on
    // Windows: it counts from the current folder of drive C. "1:/x" is refused because a drive is
    // a letter. "//server/share" is absolute on both, by its first slash on POSIX and as a network
    // path on Windows.
    struct absolute_case {
        const char* path;
        bool posix, windows;
    };
    const std::vector<absolute_case> cases = {
        {"/home/p", true, false},
        {"C:/Users/p", false, true},
        {"c:\\Users\\p", false, true},
        {"//server/share", true, true},
        {"\\\\server\\share", false, true},
        {"C:Users", false, false},
        {"relative/data", false, false},
        {"", false, false},
        {"1:/x", false, false},
    };
#ifdef _WIN32
    // A build checks only its own system's column.
    for (const absolute_case& c : cases)
        EXPECT_EQ(is_absolute_path(c.path), c.windows) << c.path;
#else
    for (const absolute_case& c : cases)
        EXPECT_EQ(is_absolute_path(c.path), c.posix) << c.path;
#endif
}

// Windows names the pictures folder; on POSIX systems the desktop's
// user-dirs.dirs does (shot_folder.h).
TEST(file_system, the_systems_pictures_folder_is_a_folder_on_windows_only) {
    const std::string pictures = system_pictures_folder();
#ifdef _WIN32
    ASSERT_FALSE(pictures.empty());
    EXPECT_TRUE(is_folder(pictures)) << pictures;
    EXPECT_EQ(pictures.find('\\'), std::string::npos) << pictures;
#else
    // An empty string means that the system names no such folder, and the caller has to look
    // elsewhere.
    EXPECT_EQ(pictures, "");
#endif
}

TEST(file_system, a_path_is_shown_with_the_systems_own_separator) {
#ifdef _WIN32
    // This is the way back from the inner forward slashes, for text that a player reads; each
    // slash becomes a backslash. On POSIX the path stays as it is.
    EXPECT_EQ(path_as_shown("C:/Users/p/Pictures/zantik/zantik-0001.png"),
              "C:\\Users\\p\\Pictures\\zantik\\zantik-0001.png");
#else
    EXPECT_EQ(path_as_shown("/home/p/Pictures/zantik/zantik-0001.png"),
              "/home/p/Pictures/zantik/zantik-0001.png");
#endif
}

TEST(file_system, make_private_folder_makes_a_folder_once) {
    const std::string folder = make_scratch_folder() + "/zantik";
    EXPECT_TRUE(make_private_folder(folder));
    EXPECT_EQ(kind_of_path(folder), path_kind::other);
    EXPECT_TRUE(fs::is_directory(folder));
    errno = 0;
    // The second call must not accept the folder that is already there, because somebody else may
    // have made it with wider permissions. The caller learns this from EEXIST.
    EXPECT_FALSE(make_private_folder(folder));
    EXPECT_EQ(errno, EEXIST);
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the bits for the kind of file and keeps the permissions and the three special
    // bits. Only the owner may enter.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
#endif
}

#ifndef _WIN32
TEST(file_system, keep_owner_and_permissions_of_the_old_file) {
    const std::string folder = make_scratch_folder();
    write_file(folder + "/old", bytes_of("old"));
    // Mode 0640 is neither the 0600 of a private temporary file nor the usual 0644, so the check
    // below notices if nothing was copied.
    ASSERT_EQ(chmod((folder + "/old").c_str(), 0640), 0);
    std::string name = folder + "/.old.XXXXXX";
    std::FILE* stream = create_unique_file(name);
    ASSERT_NE(stream, nullptr);
    // The owner comes first because a change of owner can clear special permission bits. Both
    // calls take the old file by path and the new one by its open descriptor.
    keep_owner_of(folder + "/old", fileno(stream));
    keep_permissions_of(folder + "/old", fileno(stream));
    struct stat old {
    }, made{};
    ASSERT_EQ(stat((folder + "/old").c_str(), &old), 0);
    ASSERT_EQ(fstat(fileno(stream), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0640u);
    EXPECT_EQ(made.st_uid, old.st_uid);
    EXPECT_EQ(made.st_gid, old.st_gid);
    // Without an old file nothing changes.
    ASSERT_EQ(fchmod(fileno(stream), 0604), 0);
    keep_permissions_of(folder + "/missing", fileno(stream));
    ASSERT_EQ(fstat(fileno(stream), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0604u);
    std::fclose(stream);
}
#endif

// A bare name is in the current folder: "./", which a folder's open takes
// (an empty folder name would not open).
TEST(durable_file, folder_of_and_base_name_split_a_path_at_its_last_slash) {
    // The folder keeps its last slash, so joining both parts gives a path to the same file: "/"
    // and "x" make "/x", where a root without its slash would be empty. A path that ends in a
    // slash has an empty base name.
    struct split_case {
        const char* path;
        const char* folder;
        const char* base;
    };
    const split_case cases[] = {
        {"topnames.top", "./", "topnames.top"},
        {"a/b", "a/", "b"},
        {"/a/b/c.top", "/a/b/", "c.top"},
        {"/x", "/", "x"},
        {"a/", "a/", ""},
        {"./.x.new", "./", ".x.new"},
    };
    for (const split_case& c : cases) {
        EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
        EXPECT_EQ(base_name(c.path), c.base) << c.path;
    }
}

// A bare name is written beside itself in the current folder and replaced
// there, leaving nothing else behind.
TEST(durable_file, write_beside_and_replace_takes_a_bare_name) {
    const std::string folder = make_scratch_folder();
    // The current folder belongs to the whole process. It is put back before the first check, so
    // the tests that run later do not start in this scratch folder.
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    write_file(folder + "/bare.pic", bytes_of("old"));
    std::string error;
    const bool written = write_beside_and_replace("bare.pic", bytes_of("new"), error);
    fs::current_path(before);
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(read_file(folder + "/bare.pic"), bytes_of("new"));
    // The new bytes are first written to another file beside the old one; only the final name may
    // remain.
    EXPECT_EQ(folder_listing(folder), std::vector<std::string>{"bare.pic"});
}

// Another user's link in a sticky folder that everyone may write (as /tmp)
// is not followed, as the kernel would not: a save or a shot through it
// fails and the file it leads to keeps its bytes. This user's own links,
// and links in other folders, are followed.
TEST(file_system, another_users_link_in_a_sticky_shared_folder_is_not_followed) {
#ifdef _WIN32
    GTEST_SKIP() << "sticky folders and other users are a POSIX system's";
#else
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a link to another user";
    }
    const std::string secret = make_scratch_folder() + "/secret";
    write_file(secret, bytes_of("root's own"));
    // The test runs as root, which reads the file whatever its mode. Only the rule about links can
    // therefore stop the write.
    chmod(secret.c_str(), 0600);
    struct link_case {
        // Each case changes one thing. A sticky folder with a stranger's link refuses; the same
        // folder with root's own link follows; the stranger's link in a folder without the sticky
        // bit follows.
        mode_t folder_mode;
        uid_t link_owner;
        bool followed;
    };
    const link_case cases[] = {
        {01777, 65534, false},
        {01777, 0, true},
        {0777, 65534, true},
    };
    for (const link_case& c : cases) {
        const std::string folder = make_scratch_folder();
        // Set by chmod because a mode given when a folder is made would lose the bits in the
        // process's mask.
        chmod(folder.c_str(), c.folder_mode);
        const std::string link = folder + "/final.png";
        fs::create_symlink(secret, link);
        // Changes the owner of the link itself; chown would go through it and give away the secret
        // file.
        ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
        // The mode is printed in decimal: 01777 shows as 1023 and 0777 as 511.
        SCOPED_TRACE(std::to_string(c.folder_mode) + " " + std::to_string(c.link_owner));
        errno = 0;
        // A refusal looks like a loop of links does: an empty path with the reason in errno, here
        // EACCES.
        EXPECT_EQ(final_path(link), c.followed ? secret : "");
        // The write is tried only where it must fail. Through a followed link it would succeed and
        // overwrite the secret file that the other cases share.
        if (!c.followed) {
            EXPECT_EQ(errno, EACCES);
            std::string error;
            EXPECT_FALSE(write_beside_and_replace(link, bytes_of("a picture"), error));
            EXPECT_NE(error.find(link), std::string::npos) << error;
            EXPECT_EQ(read_file(secret), bytes_of("root's own"));
            // The failed write leaves no temporary file beside the link.
            EXPECT_EQ(folder_listing(folder), std::vector<std::string>{"final.png"});
        }
    }
#endif
}
