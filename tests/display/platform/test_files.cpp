// Tests of the file services: text reading and writing with 13 10 line
// ends and the byte 26, line reads of a limited size, raw bytes, names and
// files that cannot be opened, and writes that replace a file only when
// they are complete.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/services.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder as the game's folder.
std::string fresh_folder() {
    // Names given to open_file are looked up in this folder once start_headless has run, so a test
    // calls this before it opens anything. The returned path lets a test prepare and inspect the
    // same files on disk without going through the services under test.
    headless_options options;
    options.dir = make_scratch_folder();
    start_headless(options);
    return options.dir;
}

// Collects read_byte results up to and including end_of_file, so comparing the vector also checks
// where the end fell: the bytes a, 10, b give four entries, the last being end_of_file. A failed
// open is reported and gives an empty vector, which matches no expected list because even an empty
// file yields one entry.
std::vector<int> read_all(const std::string& name, file_mode mode) {
    game_file file = open_file(name.c_str(), mode);
    std::vector<int> got;
    if (!file) {
        ADD_FAILURE() << "cannot open " << name;
        return got;
    }
    // The bound keeps the test finite if the end is not reported; the files read here are only a
    // few bytes long.
    for (int i = 0; i < 1000; ++i) {
        const int c = read_byte(file);
        got.push_back(c);
        if (c == end_of_file) {
            break;
        }
    }
    // Matters most after a byte 26: in text reading of "ab", 26, "cd" a further read must not go
    // on to the 'c' behind it.
    EXPECT_EQ(read_byte(file), end_of_file) << "the end stays the end";
    close_file(file);
    return got;
}

// Lines come back as read_text_line stores them, with their newline if it fitted. The size is
// passed on as the buffer's capacity, so it must not exceed the 64 bytes of the local buffer.
std::vector<std::string> text_lines(const std::string& name, int size) {
    game_file file = open_file(name.c_str(), file_mode::read_text);
    std::vector<std::string> lines;
    if (!file) {
        ADD_FAILURE() << "cannot open " << name;
        return lines;
    }
    char buffer[64];
    // The count is tested first, so a reader that never reports the end stops after 20 lines
    // instead of looping for good.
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
        case file_mode::write_text:
            return "write text";
        case file_mode::write_bytes:
            return "write bytes";
    }
    return "?";
}

const file_mode all_modes[] = {file_mode::read_bytes, file_mode::read_text, file_mode::write_text,
                               file_mode::write_bytes};

}  // namespace

TEST(read_byte, text_reading_joins_13_10_keeps_a_lone_13_and_stops_at_26) {
    // Each case is one file read twice, first as text and then as raw bytes. In "a\r\r\nb" the
    // first 13 is followed by another 13 and is kept, while the second joins the 10 behind it,
    // giving 13, 10. The last case passes its length of 4 because the zero byte would otherwise
    // end the literal; its 255 must arrive as a byte value and not be taken for the end.
    struct text_case {
        std::string bytes;
        std::vector<int> text;  // read_byte results in text reading
    };
    const int eof = end_of_file;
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
        // Where char is signed, the byte 0xFF is copied into an int as -1; masking brings it back
        // to 255, the value read_byte is expected to return.
        for (int& b : raw) {
            b &= 255;
        }
        raw.push_back(eof);
        EXPECT_EQ(read_all("t.txt", file_mode::read_bytes), raw);
    }
}

TEST(read_text_line, reads_up_to_a_newline_or_size_minus_1_characters) {
    // A size of 20 leaves room for 19 characters and the closing zero, so 25 letters split into 19
    // and then 6 with the newline. After exactly 19 letters the newline no longer fits and comes
    // back as a line of its own; after 18 it still fits. With size 4, "abcdef" gives "abc", "def"
    // and a lone newline.
    struct line_case {
        std::string bytes;
        int size;
        std::vector<std::string> lines;
    };
    const std::string letters = "abcdefghijklmnopqrstuvwxy";  // 25 characters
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
    // Overwriting the whole buffer makes any later store visible, even a single closing zero at
    // the front.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(read_text_line(file, buffer, 20));
    EXPECT_FALSE(read_text_line(file, buffer, 20));
    for (const char c : buffer) {
        ASSERT_EQ(c, '#');
    }
}

TEST(write_text, text_writing_stores_a_newline_as_13_10) {
    // The texts are written in order through one handle, and bytes is what the file must then
    // hold. The write_bytes case shows that the translation depends on the mode of the handle:
    // there the newline stays a single 10.
    struct write_case {
        file_mode mode;
        std::vector<std::string> texts;
        std::string bytes;
    };
    const write_case cases[] = {
        {file_mode::write_text, {"one\ntwo\n"}, "one\r\ntwo\r\n"},
        {file_mode::write_text, {"Anna\n", "\n", "Bo\n"}, "Anna\r\n\r\nBo\r\n"},
        {file_mode::write_text, {"no end"}, "no end"},
        {file_mode::write_text, {"\n\n"}, "\r\n\r\n"},
        {file_mode::write_text, {""}, ""},
        {file_mode::write_bytes, {"raw\n"}, "raw\n"},
    };
    for (const write_case& c : cases) {
        const std::string folder = fresh_folder();
        game_file file = open_file("out.top", c.mode);
        ASSERT_TRUE(file);
        for (const std::string& text : c.texts) {
            EXPECT_TRUE(write_text(file, text.c_str()));
        }
        // The file takes its new contents when the handle is closed, so the comparison on disk has
        // to come after this call.
        EXPECT_TRUE(close_file(file));
        EXPECT_EQ(read_file(folder + "/out.top"), bytes_of(c.bytes)) << mode_name(c.mode);
    }
}

// Checks that the two translations undo each other: "Anna\n" is stored with 13 10, and text
// reading joins the pair again, so no stray 13 shows up in the line.
TEST(write_text, a_written_newline_comes_back_as_one_newline) {
    fresh_folder();
    game_file out = open_file("topnames.top", file_mode::write_text);
    ASSERT_TRUE(out);
    write_text(out, "Anna\n");
    write_text(out, "Bo\n");
    ASSERT_TRUE(close_file(out));
    EXPECT_EQ(text_lines("topnames.top", 20), (std::vector<std::string>{"Anna\n", "Bo\n"}));
}

TEST(write_bytes, moves_every_byte_value_unchanged) {
    const std::string folder = fresh_folder();
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<uint8_t>(i);
    }
    // write_bytes must not translate even on a text handle: the value 10 stays one byte and the
    // file stays 256 bytes long. Writing 100 and then 156 bytes also shows that the second call
    // continues where the first stopped.
    for (const file_mode mode : {file_mode::write_bytes, file_mode::write_text}) {
        game_file out = open_file("topscore.top", mode);
        ASSERT_TRUE(out);
        EXPECT_TRUE(write_bytes(out, all.data(), 100));
        EXPECT_TRUE(write_bytes(out, all.data() + 100, 156));
        ASSERT_TRUE(close_file(out));
        EXPECT_EQ(read_file(folder + "/topscore.top"), all) << mode_name(mode);
    }
    game_file in = open_file("topscore.top", file_mode::read_bytes);
    ASSERT_TRUE(in);
    // Asks for 300 bytes where 256 exist. The filler 0xEE at index 256 must survive, which shows
    // that the read stored nothing just past the count it returned. The value 26 among the bytes
    // does not end a raw read.
    std::vector<uint8_t> back(300, 0xEE);
    EXPECT_EQ(read_bytes(in, back.data(), 300), 256);
    EXPECT_TRUE(std::equal(all.begin(), all.end(), back.begin()));
    EXPECT_EQ(back[256], 0xEE);
    EXPECT_EQ(read_bytes(in, back.data(), 2), 0);
    EXPECT_EQ(read_byte(in), end_of_file);
}

TEST(open_file, gives_none_for_what_cannot_be_opened) {
    const std::string folder = fresh_folder();
    fs::create_directory(folder + "/sub");
    write_file(folder + "/sub/inner.pic", bytes_of("x"));
    write_file(folder + "/present.pic", bytes_of("x"));
    // Apart from the missing file, these names are refused in all four modes: folders, an empty
    // name and names that contain a path, even where the path leads to an existing file.
    struct none_case {
        const char* name;
        bool reading_only;  // the name is only unopenable for reading
    };
    const none_case cases[] = {
        {"missing.pic", true},
        {"sub", false},
        {"sub/inner.pic", false},
        {"../present.pic", false},
        {"/etc/hostname", false},
        {"", false},
        {".", false},
        {"..", false},
        {"sub\\inner.pic", false},
    };
    for (const none_case& c : cases) {
        for (const file_mode mode : all_modes) {
            // Opening a missing name for writing is legitimate, so those modes are left out for
            // it.
            if (c.reading_only &&
                (mode == file_mode::write_text || mode == file_mode::write_bytes)) {
                continue;
            }
            EXPECT_FALSE(open_file(c.name, mode)) << "\"" << c.name << "\", " << mode_name(mode);
        }
    }
    // The counterpart to the refusals: a plain name in the same folder does open, so they are due
    // to the names and not to the setup.
    EXPECT_TRUE(open_file("present.pic", file_mode::read_bytes));
    // Nothing was created or changed by the refused opens.
    EXPECT_EQ(folder_listing(folder), (std::vector<std::string>{"present.pic", "sub"}));
    EXPECT_EQ(folder_listing(folder + "/sub"), (std::vector<std::string>{"inner.pic"}));
    EXPECT_EQ(read_file(folder + "/sub/inner.pic"), bytes_of("x"));
}

TEST(open_file, writing_into_a_missing_folder_gives_none) {
    headless_options options;
    // The scratch folder exists but its child "not-there" does not, and opening for writing must
    // not create it.
    options.dir = make_scratch_folder() + "/not-there";
    start_headless(options);
    EXPECT_FALSE(open_file("topscore.top", file_mode::write_bytes));
    EXPECT_FALSE(open_file("topnames.top", file_mode::write_text));
    EXPECT_FALSE(fs::exists(options.dir));
}

TEST(open_file, the_write_modes_create_or_empty_the_file) {
    for (const file_mode mode : {file_mode::write_text, file_mode::write_bytes}) {
        for (const bool existing : {false, true}) {
            const std::string folder = fresh_folder();
            if (existing) {
                write_file(folder + "/topscore.top", bytes_of("old contents\r\n"));
            }
            game_file file = open_file("topscore.top", mode);
            ASSERT_TRUE(file) << mode_name(mode);
            EXPECT_TRUE(close_file(file)) << mode_name(mode);
            // A successful close also empties the handle, so it tests false afterwards.
            EXPECT_FALSE(file);
            EXPECT_TRUE(fs::exists(folder + "/topscore.top")) << mode_name(mode);
            EXPECT_EQ(read_file(folder + "/topscore.top"), std::vector<uint8_t>{})
                << mode_name(mode) << (existing ? ", existing file" : ", new file");
            // The listing holds the target alone, so no helper file is left behind by the
            // replacement.
            EXPECT_EQ(folder_listing(folder), std::vector<std::string>{"topscore.top"});
        }
    }
}

TEST(open_file, a_new_file_is_readable_by_everyone_the_mask_allows) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: permission bits and the mask";
#else
    const std::string folder = fresh_folder();
    // A fixed mask makes the result independent of the user's own setting: read and write for all,
    // 0666, less 022 gives the 0644 expected below. umask returns the previous mask, which is kept
    // because the setting applies to the whole process.
    const mode_t old_mask = umask(022);
    game_file file = open_file("topnames.top", file_mode::write_text);
    ASSERT_TRUE(file);
    write_text(file, "x\n");
    EXPECT_TRUE(close_file(file));
    umask(old_mask);
    struct stat info {};
    ASSERT_EQ(stat((folder + "/topnames.top").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
#endif
}

TEST(close_file, a_dropped_writing_handle_leaves_the_old_file_untouched) {
    for (const file_mode mode : {file_mode::write_text, file_mode::write_bytes}) {
        const std::string folder = fresh_folder();
        write_file(folder + "/topnames.top", bytes_of("Anna\r\nBo\r\n"));
        {
            // The handle goes out of scope without close_file, so both writes must be discarded
            // and the old names stay in place.
            game_file file = open_file("topnames.top", mode);
            ASSERT_TRUE(file);
            write_text(file, "Someone else\n");
            const uint8_t more[3] = {1, 2, 3};
            write_bytes(file, more, 3);
        }
        EXPECT_EQ(read_file(folder + "/topnames.top"), bytes_of("Anna\r\nBo\r\n"))
            << mode_name(mode);
        EXPECT_EQ(folder_listing(folder), std::vector<std::string>{"topnames.top"});

        {
            // The same with no earlier file: dropping the handle must not leave a new, partial or
            // empty one.
            game_file file = open_file("new.top", mode);
            ASSERT_TRUE(file);
            write_text(file, "never kept\n");
        }
        EXPECT_FALSE(fs::exists(folder + "/new.top")) << mode_name(mode);
        EXPECT_EQ(folder_listing(folder), std::vector<std::string>{"topnames.top"});
    }
}

TEST(close_file, reading_and_writing_stay_with_their_own_handles) {
    const std::string folder = fresh_folder();
    write_file(folder + "/a.top", bytes_of("abc"));
    game_file in = open_file("a.top", file_mode::read_bytes);
    ASSERT_TRUE(in);
    const uint8_t data[2] = {'x', 'y'};
    EXPECT_FALSE(write_bytes(in, data, 2));
    EXPECT_FALSE(write_text(in, "zz"));
    // The refused writes must not move the reading position either, so the first byte is still to
    // come.
    EXPECT_EQ(read_byte(in), 'a');
    EXPECT_TRUE(close_file(in));
    EXPECT_EQ(read_file(folder + "/a.top"), bytes_of("abc"));

    game_file out = open_file("a.top", file_mode::write_bytes);
    ASSERT_TRUE(out);
    // Reading from a writing handle reports the end and does no harm to it: the two bytes written
    // next still replace the old three, with no 'c' left over.
    EXPECT_EQ(read_byte(out), end_of_file);
    write_bytes(out, data, 2);
    EXPECT_TRUE(close_file(out));
    EXPECT_EQ(read_file(folder + "/a.top"), bytes_of("xy"));

    // A handle that was never opened is accepted by these calls: closing it reports failure and
    // reading from it gives the end.
    game_file none;
    EXPECT_FALSE(close_file(none));
    EXPECT_EQ(read_byte(none), end_of_file);
}
