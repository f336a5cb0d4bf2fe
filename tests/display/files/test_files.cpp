// Tests of the file services: text reading and writing with 13 10 line
// ends and the byte 26, line reads of a limited size, raw bytes, names and
// files that cannot be opened, and writes that replace a file only when
// they are complete.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/files/path_checks.h"
#include "display/services.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder as the game's folder.
std::string fresh_folder() {
    // The scratch folder becomes the one open_file looks in, so a test writes a file by its full
    // path below the returned folder and opens it by its bare name.
    headless_options options;
    options.dir = make_scratch_folder();
    start_headless(options);
    return options.dir;
}

// The list closes with end_of_file itself, so an expected list must carry it too: an empty file
// gives that one value. A failed open records a test failure and gives an empty list.
std::vector<int> read_all(const std::string& name, file_mode mode) {
    game_file file = open_file(name.c_str(), mode);
    std::vector<int> got;
    if (!file) {
        ADD_FAILURE() << "cannot open " << name;
        return got;
    }
    // The limit ends the loop even if the reader never reports the end.
    for (int i = 0; i < 1000; ++i) {
        const int c = read_byte(file);
        got.push_back(c);
        if (c == end_of_file) {
            break;
        }
    }
    EXPECT_EQ(read_byte(file), end_of_file) << "the end stays the end";
    close_file(file);
    return got;
}

// size includes the closing zero and must not exceed the 64 bytes of buffer.
std::vector<std::string> text_lines(const std::string& name, int size) {
    game_file file = open_file(name.c_str(), file_mode::read_text);
    std::vector<std::string> lines;
    if (!file) {
        ADD_FAILURE() << "cannot open " << name;
        return lines;
    }
    char buffer[64];
    while (lines.size() < 20 && read_text_line(file, buffer, size)) {
        lines.push_back(buffer);
    }
    close_file(file);
    return lines;
}

const char* mode_name(file_mode mode) {
    switch (mode) {
        case file_mode::read_bytes:
            return "read bytes";
        case file_mode::read_text:
            return "read text";
    }
    return "?";
}

const file_mode all_modes[] = {file_mode::read_bytes, file_mode::read_text};

}  // namespace

TEST(read_byte, text_reading_joins_13_10_keeps_a_lone_13_and_stops_at_26) {
    struct text_case {
        std::string bytes;
        std::vector<int> text;  // read_byte results in text reading
    };
    const int eof = end_of_file;
    // In a\r\r\nb the first 13 is followed by another 13 and stands alone; the second joins the
    // 10. The byte 26 is written in octal because such an escape ends after three digits, while a
    // hexadecimal one would take in the c and d that follow. The last case gives its length, 4,
    // since its zero byte would otherwise end the string.
    const text_case cases[] = {
        {"a\r\nb", {'a', 10, 'b', eof}},
        {"a\rb", {'a', 13, 'b', eof}},
        {"a\r", {'a', 13, eof}},
        {"a\r\r\nb", {'a', 13, 10, 'b', eof}},
        {"a\nb", {'a', 10, 'b', eof}},
        {std::string("ab\032cd\r\n"), {'a', 'b', eof}},
        {std::string("\r\032x"), {13, eof}},
        {std::string("\032"), {eof}},
        {"", {eof}},
        {std::string("\xff\x80\x00z", 4), {255, 128, 0, 'z', eof}},
    };
    for (const text_case& c : cases) {
        const std::string folder = fresh_folder();
        write_file(folder + "/t.txt", bytes_of(c.bytes));
        EXPECT_EQ(read_all("t.txt", file_mode::read_text), c.text)
            << "text of " << c.bytes.size() << " bytes";
        // Reading bytes gives the file as it stands.
        std::vector<int> raw(c.bytes.begin(), c.bytes.end());
        // Where char is signed, the byte 255 was copied as -1; the mask brings it back to the
        // value read_byte gives.
        for (int& b : raw) {
            b &= 255;
        }
        raw.push_back(eof);
        EXPECT_EQ(read_all("t.txt", file_mode::read_bytes), raw);
    }
}

// read_bytes gives what stands next, in pieces of any size, and fewer at
// the end; text reading through it joins 13 10 and stops at 26 as read_byte.
TEST(read_bytes, gives_the_bytes_in_pieces_and_fewer_at_the_end) {
    struct piece_case {
        file_mode mode;
        std::vector<int> asked;
        std::vector<std::string> got;
    };
    // The length 8 keeps the zero byte and the 255 after it; with the second literal the file has
    // 12 bytes.
    const std::string bytes = std::string("ab\r\ncd\0\xff", 8) + "\032xyz";
    // In the first case, 3 and 4 bytes leave 5 of the 12, so asking for 100 gives 5 and the next
    // read none. In text reading the second piece of 4 uses up 5 file bytes, because 13 10 counts
    // as one, and the request for 9 gives only the 255 before the 26.
    const piece_case cases[] = {
        {file_mode::read_bytes,
         {3, 4, 100, 5},
         {"ab\r", std::string("\ncd\0", 4), "\xff\032xyz", ""}},
        {file_mode::read_bytes, {0, 12, 1}, {"", bytes, ""}},
        {file_mode::read_text, {2, 4, 9}, {"ab", std::string("\ncd\0", 4), "\xff"}},
    };
    for (const piece_case& c : cases) {
        SCOPED_TRACE(mode_name(c.mode));
        const std::string folder = fresh_folder();
        write_file(folder + "/p.pic", bytes_of(bytes));
        game_file file = open_file("p.pic", c.mode);
        ASSERT_TRUE(file);
        for (size_t i = 0; i < c.asked.size(); ++i) {
            // One byte more than asked, filled with Q, so that even a full read leaves a byte
            // behind it to check.
            std::vector<uint8_t> buffer(static_cast<size_t>(c.asked[i]) + 1, 'Q');
            const int got = read_bytes(file, buffer.data(), c.asked[i]);
            EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + std::max(got, 0)), c.got[i])
                << "read " << i;
            EXPECT_EQ(buffer[static_cast<size_t>(std::max(got, 0))], 'Q') << "read " << i;
        }
        EXPECT_TRUE(close_file(file));
    }
}

TEST(read_text_line, reads_up_to_a_newline_or_size_minus_1_characters) {
    struct line_case {
        std::string bytes;
        int size;
        std::vector<std::string> lines;
    };
    const std::string letters = "abcdefghijklmnopqrstuvwxy";  // 25 characters
    // A size of 20 holds 19 characters and the closing zero. The 25 letters split into 19, then 6
    // with their newline; exactly 19 letters push the newline into a line of its own, while after
    // 18 it still fits.
    const line_case cases[] = {
        {letters + "\r\nnext\r\n", 20, {"abcdefghijklmnopqrs", "tuvwxy\n", "next\n"}},
        {letters.substr(0, 19) + "\r\n", 20, {"abcdefghijklmnopqrs", "\n"}},
        {letters.substr(0, 18) + "\r\n", 20, {"abcdefghijklmnopqr\n"}},
        {"abc\r\ndef\r\n", 20, {"abc\n", "def\n"}},
        {"last", 20, {"last"}},
        {std::string("ab\032cd\r\n"), 20, {"ab"}},
        {std::string("ab\r\n\032cd\r\n"), 20, {"ab\n"}},
        {std::string("\032ab\r\n"), 20, {}},
        {"", 20, {}},
        {"a\rb\r\n", 20, {"a\rb\n"}},
        {"\r\n\r\n", 20, {"\n", "\n"}},
        {"x\ny\n", 20, {"x\n", "y\n"}},
        {"abcdef\r\n", 4, {"abc", "def", "\n"}},
    };
    for (const line_case& c : cases) {
        const std::string folder = fresh_folder();
        write_file(folder + "/names.top", bytes_of(c.bytes));
        EXPECT_EQ(text_lines("names.top", c.size), c.lines)
            << "file of " << c.bytes.size() << " bytes, size " << c.size;
    }
}

TEST(read_text_line, at_the_end_returns_false_and_leaves_the_buffer_alone) {
    const std::string folder = fresh_folder();
    write_file(folder + "/t.txt", bytes_of("only\r\n"));
    game_file file = open_file("t.txt", file_mode::read_text);
    ASSERT_TRUE(file);
    char buffer[20];
    ASSERT_TRUE(read_text_line(file, buffer, 20));
    EXPECT_STREQ(buffer, "only\n");
    // Refilled after the good read, so that any later store, even a lone closing zero, shows up.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(read_text_line(file, buffer, 20));
    EXPECT_FALSE(read_text_line(file, buffer, 20));
    for (const char c : buffer) {
        ASSERT_EQ(c, '#');
    }
}

TEST(open_file, gives_none_for_what_cannot_be_opened) {
    const std::string folder = fresh_folder();
    // sub/inner.pic really exists, so its refusal below cannot come from a missing file.
    fs::create_directory(folder + "/sub");
    write_file(folder + "/sub/inner.pic", bytes_of("x"));
    write_file(folder + "/present.pic", bytes_of("x"));
    const char* const cases[] = {
        "missing.pic", "sub", "sub/inner.pic",  "../present.pic", "/etc/hostname", "",
        ".",           "..",  "sub\\inner.pic",
    };
    for (const char* name : cases) {
        for (const file_mode mode : all_modes) {
            EXPECT_FALSE(open_file(name, mode)) << "\"" << name << "\", " << mode_name(mode);
        }
    }
    // A plain name opens, so the refusals above are not due to a wrongly set game folder.
    EXPECT_TRUE(open_file("present.pic", file_mode::read_bytes));
    // Nothing was created or changed by the refused opens.
    EXPECT_EQ(folder_listing(folder), (std::vector<std::string>{"present.pic", "sub"}));
    EXPECT_EQ(folder_listing(folder + "/sub"), (std::vector<std::string>{"inner.pic"}));
    EXPECT_EQ(read_file(folder + "/sub/inner.pic"), bytes_of("x"));
}

// A file in a folder this user may not search cannot be looked at
// (EACCES): each check takes it for the obstacle it is, never for a
// missing file that a save may put its own in place of. Run by a child
// that is not root, which may look everywhere.
TEST(file_checks, a_file_that_cannot_be_looked_at_is_an_obstacle_not_a_missing_file) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's folder permission bits";
#else
    const std::string folder = fresh_folder();
    // The child may run as another user and must be able to search the scratch folder itself;
    // otherwise the missing and present cases would fail with EACCES too.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    fs::create_directory(folder + "/closed");
    write_file(folder + "/closed/topscore.top", bytes_of("scores"));
    write_file(folder + "/present", bytes_of("here"));
    ASSERT_EQ(chmod((folder + "/closed").c_str(), 0), 0);
    struct check_case {
        const char* name;
        bool looked_at;  // true: a regular file or nothing
    };
    const check_case cases[] = {
        {"closed/topscore.top", false},
        {"missing", true},
        {"present", true},
    };
    // Giving up root cannot be taken back, so a child does it and the test process keeps its
    // rights.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group. A child that is not root skips both calls.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(77);
        }
        // The exit status: 0, or the first check that went wrong.
        int check = 0;
        for (const check_case& c : cases) {
            const std::string path = folder + "/" + c.name;
            std::string file;
            const std::function<bool()> checks[] = {
                [&] { return follow_links(path, file); },
                [&] { return file_or_nothing(path, path); },
            };
            for (const auto& looks : checks) {
                ++check;
                // Cleared so that a message left by an earlier check cannot pass for this one's.
                file_error().clear();
                // For the closed file, false is not enough: the error text must also name EACCES.
                if (looks() != c.looked_at || (!c.looked_at && file_error().find(std::strerror(
                                                                   EACCES)) == std::string::npos)) {
                    _exit(check);
                }
            }
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Opened again before the status is judged, so that a failed test does not leave the folder
    // closed.
    chmod((folder + "/closed").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "cannot give up root here";
    }
    const int failed = WEXITSTATUS(status);
    // Each case takes two numbers, follow_links the odd one and file_or_nothing the even one.
    // Status 4 is thus file_or_nothing, and (4 - 1) / 2 = 1 picks the case named missing.
    EXPECT_EQ(failed, 0) << (failed % 2 == 1 ? "follow_links" : "file_or_nothing") << " of "
                         << cases[(failed - 1) / 2].name;
#endif
}

TEST(close_file, a_reading_handle_reads_and_ends_only_its_own_file) {
    const std::string folder = fresh_folder();
    write_file(folder + "/a.top", bytes_of("abc"));
    game_file in = open_file("a.top", file_mode::read_bytes);
    ASSERT_TRUE(in);
    EXPECT_EQ(read_byte(in), 'a');
    EXPECT_TRUE(close_file(in));
    EXPECT_FALSE(in);
    EXPECT_EQ(read_file(folder + "/a.top"), bytes_of("abc"));

    // A handle that never had a file is accepted by both calls: closing it gives false, and
    // reading it gives the end.
    game_file none;
    EXPECT_FALSE(close_file(none));
    EXPECT_EQ(read_byte(none), end_of_file);
}
