// Tests of draw_picture: placement in column order, low bytes only, sizes of
// zero, short and missing files, colour 0 drawn like any other colour, and
// clipping at the screen's edges.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/platform/machine.h"
#include "display/screens/pictures.h"
#include "display/services.h"
#include "test_support.h"

namespace {

uint8_t background(int x, int y) {
    return static_cast<uint8_t>(1 + (x + 3 * y) % 251);
}

// A non-zero pattern, so that a pixel drawn with 0 shows as a change.
void fill_background() {
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            machine().screen[y * 320 + x].store(background(x, y));
        }
    }
}

void put_word(std::vector<uint8_t>& bytes, int word) {
    bytes.push_back(static_cast<uint8_t>(word & 255));
    bytes.push_back(static_cast<uint8_t>((word >> 8) & 255));
}

// A picture file: a leading block of junk (no reader looks at it), the
// width and height words and the pixel words as given.
std::vector<uint8_t> picture_bytes(int width_word, int height_word, const std::vector<int>& words) {
    std::vector<uint8_t> bytes(1536, 0xEE);
    put_word(bytes, width_word);
    put_word(bytes, height_word);
    for (int word : words) {
        put_word(bytes, word);
    }
    return bytes;
}

// The background with the rectangle (x, y)..(x + w - 1, y + h - 1) set to
// colour(i, j); pixels off the screen are dropped.
template <typename Colour>
std::vector<uint8_t> expected_screen(int x, int y, int w, int h, Colour colour) {
    std::vector<uint8_t> pixels(320 * 200);
    for (int py = 0; py < 200; ++py) {
        for (int px = 0; px < 320; ++px) {
            pixels[py * 320 + px] = background(px, py);
        }
    }
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            if (x + i >= 0 && x + i < 320 && y + j >= 0 && y + j < 200) {
                pixels[(y + j) * 320 + x + i] = static_cast<uint8_t>(colour(i, j));
            }
        }
    }
    return pixels;
}

std::vector<uint8_t> background_screen() {
    return expected_screen(0, 0, 0, 0, [](int, int) { return 0; });
}

// The first pixel where the screen differs from what was expected.
std::string first_difference(const std::vector<uint8_t>& expected) {
    return ::first_difference(screen_pixels(), expected);
}

class pictures : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = start_scratch_machine();
        fill_background();
    }
    void write_picture(const std::string& name, const std::vector<uint8_t>& bytes) {
        write_file(folder + "/" + name, bytes);
    }
    std::string folder;
};

}  // namespace

TEST_F(pictures, pixels_go_down_each_column_then_to_the_next_column) {
    // 3 wide, 2 high: the words are column 0 top, column 0 bottom, column 1
    // top, ... A row-order reader would put 12 at (101, 50).
    write_picture("a.pic", picture_bytes(3, 2, {11, 12, 21, 22, 31, 32}));
    draw_picture(100, 50, "a.pic");
    EXPECT_EQ(first_difference(expected_screen(100, 50, 3, 2,
                                               [](int i, int j) { return 10 * (i + 1) + j + 1; })),
              "");
}

TEST_F(pictures, colour_zero_is_drawn_over_what_was_there) {
    write_picture("zero.pic", picture_bytes(5, 4, std::vector<int>(20, 0)));
    draw_picture(40, 30, "zero.pic");
    EXPECT_EQ(first_difference(expected_screen(40, 30, 5, 4, [](int, int) { return 0; })), "");
}

TEST_F(pictures, only_the_low_bytes_of_size_and_pixel_words_count) {
    struct size_case {
        int width_word, height_word, width, height;
    };
    const size_case cases[] = {
        {260, 2, 4, 2},          // 260 = 0x0104
        {2, 260, 2, 4},          //
        {0x0303, 0xFF01, 3, 1},  //
        {0x8005, 0x4003, 5, 3},  //
    };
    // More words than any case announces, each with a high byte set: only
    // the announced rectangle may be drawn, in the low bytes' colours.
    std::vector<int> words;
    for (int k = 0; k < 300; ++k) {
        words.push_back((k % 200 + 1) | ((k % 7 + 1) << 8));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE("width word " + std::to_string(c.width_word) + ", height word " +
                     std::to_string(c.height_word));
        fill_background();
        write_picture("sized.pic", picture_bytes(c.width_word, c.height_word, words));
        draw_picture(60, 70, "sized.pic");
        const int h = c.height;
        EXPECT_EQ(
            first_difference(expected_screen(60, 70, c.width, c.height,
                                             [&](int i, int j) { return words[i * h + j] & 255; })),
            "");
    }
}

TEST_F(pictures, pixel_word_263_draws_index_7) {
    write_picture("words.pic", picture_bytes(1, 5, {263, 0xFF07, 0x0100, 0xFFFF, 0x00FF}));
    draw_picture(10, 20, "words.pic");
    const int wanted[] = {7, 7, 0, 255, 255};
    EXPECT_EQ(
        first_difference(expected_screen(10, 20, 1, 5, [&](int, int j) { return wanted[j]; })), "");
}

TEST_F(pictures, a_width_or_height_of_zero_draws_nothing) {
    const int sizes[][2] = {{0, 5}, {5, 0}, {0, 0}, {256, 3}, {3, 512}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        write_picture("empty.pic", picture_bytes(size[0], size[1], std::vector<int>(40, 9)));
        draw_picture(30, 30, "empty.pic");
        EXPECT_EQ(first_difference(background_screen()), "");
    }
}

TEST_F(pictures, a_short_file_draws_the_pixels_it_holds_in_file_order) {
    // 3 x 3 announced, four pixel words present: all of column 0 and the top
    // of column 1, nothing else.
    write_picture("short.pic", picture_bytes(3, 3, {41, 42, 43, 44}));
    draw_picture(200, 100, "short.pic");
    std::vector<uint8_t> expected =
        expected_screen(200, 100, 1, 3, [](int, int j) { return 41 + j; });
    expected[100 * 320 + 201] = 44;
    EXPECT_EQ(first_difference(expected), "");
}

TEST_F(pictures, a_file_that_ends_before_its_pixels_draws_nothing) {
    const std::vector<uint8_t> whole = picture_bytes(2, 2, {5, 6, 7, 8});
    for (size_t length :
         {size_t{0}, size_t{100}, size_t{1536}, size_t{1537}, size_t{1539}, size_t{1540}}) {
        SCOPED_TRACE("file of " + std::to_string(length) + " bytes");
        write_picture("cut.pic", std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        draw_picture(0, 0, "cut.pic");
        EXPECT_EQ(first_difference(background_screen()), "");
    }
}

TEST_F(pictures, a_missing_or_unreadable_file_leaves_the_screen_as_it_was) {
    draw_picture(50, 50, "nothere.pic");
    EXPECT_EQ(first_difference(background_screen()), "");
    ASSERT_TRUE(std::filesystem::create_directory(folder + "/folder.pic"));
    draw_picture(50, 50, "folder.pic");
    EXPECT_EQ(first_difference(background_screen()), "");
}

TEST_F(pictures, a_picture_past_an_edge_is_cut_there_and_does_not_wrap) {
    struct place {
        int x, y;
    };
    const place places[] = {{318, 198}, {-2, -1}, {317, 0}, {0, 197}};
    std::vector<int> words;
    for (int k = 0; k < 12; ++k) {
        words.push_back(100 + k);
    }
    write_picture("edge.pic", picture_bytes(4, 3, words));
    for (const auto& p : places) {
        SCOPED_TRACE("at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
        fill_background();
        draw_picture(p.x, p.y, "edge.pic");
        EXPECT_EQ(first_difference(expected_screen(p.x, p.y, 4, 3,
                                                   [](int i, int j) { return 100 + 3 * i + j; })),
                  "");
    }
}

TEST_F(pictures, the_largest_picture_fills_its_whole_rectangle) {
    std::vector<int> words;
    for (int i = 0; i < 255; ++i) {
        for (int j = 0; j < 255; ++j) {
            words.push_back((i + j) % 256);
        }
    }
    write_picture("big.pic", picture_bytes(255, 255, words));
    draw_picture(20, -10, "big.pic");
    EXPECT_EQ(first_difference(
                  expected_screen(20, -10, 255, 255, [](int i, int j) { return (i + j) % 256; })),
              "");
}
