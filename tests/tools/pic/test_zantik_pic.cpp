// zantik-pic: pictures to PNG and back, colour matching, the palette chart
// and its answers to bad input.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <iterator>
#include <sstream>

#include "art.h"
#include "display/formats/png/png_read.h"
#include "display/platform/standard_palette.h"
#include "pic_file.h"
#include "pic_tool.h"
#include "test_support.h"

namespace {

// The tests use two routes: some run this program through run_tool to check arguments, status and
// messages, and others call pic_to_png, png_to_pic and read_png_memory directly in the test
// process.
const std::string tool = ZANTIK_BINARY_DIR "/tools/pic/zantik-pic" ZANTIK_EXE;

struct tool_result {
    int status;
    std::string out, err;
};

// Runs zantik-pic in folder with its output kept in files there.
tool_result run_tool(const std::string& folder, const std::vector<std::string>& args) {
    // The folder is also set as the run's own, so relative names in args resolve there. It must
    // exist already, and tests that list its contents have to allow for stdout.txt and stderr.txt.
    process_options options;
    options.folder = folder;
    options.output_file = folder + "/stdout.txt";
    options.error_file = folder + "/stderr.txt";
    std::vector<std::string> command = {tool};
    command.insert(command.end(), args.begin(), args.end());
    tool_result r;
    r.status = run_process(command, options);
    std::vector<uint8_t> o = read_file(options.output_file), e = read_file(options.error_file);
    // The bytes are taken over unchanged, line ends included, so a test that compares whole lines
    // has to deal with a carriage return itself.
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    return r;
}

// Writes an image through libpng's simplified interface (format is one of
// PNG_FORMAT_RGB, PNG_FORMAT_RGBA, PNG_FORMAT_GRAY).
void write_plain_png(const std::string& path, int w, int h, uint32_t format,
                     const std::vector<uint8_t>& data) {
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call. The row stride of 0 means rows follow each other without padding, so data must
    // hold w * h pixels of the given format.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = format;
    // ASSERT_TRUE only compiles in a function returning void, and it leaves just this helper:
    // after a failed write the calling test still goes on.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, data.data(), 0, nullptr))
        << image.message;
}

// The image as 8-bit red, green, blue, as any PNG viewer shows it.
std::vector<uint8_t> read_as_rgb(const std::string& path, int& w, int& h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // An empty result means failure, and w and h are then left as the caller set them. Callers
    // therefore start them at 0 and check the size or the emptiness before using the data.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // The format has to be chosen between the two read calls: PNG_IMAGE_SIZE depends on it, and
    // the second call converts to it. A 16 x 16 image gives 16 * 16 * 3 = 768 bytes, whatever the
    // file itself stores.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> data(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr))
        return {};
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return data;
}

// Writes rows of one index a byte as a PNG of `depth` bits a pixel. Only
// plain data here: a libpng error jumps back into this frame.
bool write_packed_rows(FILE* f, int w, int h, int depth, const png_color* colours, int count,
                       png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Errors in the libpng calls below come back here with a non-zero value. png and info are set
    // before setjmp and not changed after it, so their values still hold when they are destroyed.
    // The file stays open for the caller to close.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, count);
    png_write_info(png, info);
    // The rows hold one index a byte, and this makes libpng pack them to the file's depth: 13
    // pixels at 2 bits become 26 bits, stored in 4 bytes. It has to be set before the rows are
    // written, or they would be taken as packed already.
    png_set_packing(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// An indexed PNG of `depth` bits a pixel with a palette of 2^depth colours.
bool write_indexed_png_of_depth(const std::string& path, int w, int h, int depth,
                                const std::vector<uint8_t>& indices) {
    // Depth 4 gives 16 colours, depth 8 gives 256. The red value i * 13 is cut to a byte, so index
    // 20 gets 260 - 256 = 4; as 13 is odd, no two indices share a red value and the colours all
    // differ.
    std::vector<png_color> colours(1u << depth);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = {static_cast<png_byte>(i * 13), static_cast<png_byte>(255 - i * 7),
                      static_cast<png_byte>(i * 3)};
    // libpng takes row pointers to bytes that are not const, so the rows point into a copy. The
    // copy must live until write_packed_rows returns.
    std::vector<uint8_t> pixels = indices;
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y)
        rows[y] = pixels.data() + static_cast<size_t>(y) * w;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool done = write_packed_rows(f, w, h, depth, colours.data(), static_cast<int>(colours.size()),
                                  rows.data());
    // fclose stands first so that the file is closed even when writing failed. Its own result
    // counts too, because buffered data may only reach the disk at that point.
    return std::fclose(f) == 0 && done;
}

std::vector<uint8_t> standard_rgb8() {
    uint8_t registers[768];
    standard_palette(registers);
    std::vector<uint8_t> rgb(768);
    // Scales a register value of 0..63 to 0..255, with 31 added to round to the nearest: 40 gives
    // (10200 + 31) / 63 = 162, and 63 gives exactly 255. The palette test below expects the same
    // formula from the tool.
    for (int i = 0; i < 768; ++i)
        rgb[i] = static_cast<uint8_t>((registers[i] * 255 + 31) / 63);
    return rgb;
}

// True when no other entry has the same red, green and blue. Colour matching gives the lowest
// index on a tie, so a test can only expect a certain index back if its colour has no twin.
bool colour_is_unique(const std::vector<uint8_t>& rgb, int index) {
    for (int i = 0; i < 256; ++i)
        if (i != index &&
            std::equal(rgb.begin() + i * 3, rgb.begin() + i * 3 + 3, rgb.begin() + index * 3))
            return false;
    return true;
}

// Counts line ends, not pieces of text: a message without a final newline gives 0. A result of 1
// therefore also shows that the last or only line was ended.
int line_count(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST(zantik_pic, every_game_picture_survives_png_and_back) {
    std::string dir = make_scratch_folder();
    std::string error;
    for (const art_file& f : art_files()) {
        // The palette file is in the list of art files too, but it holds no picture to convert.
        if (f.name == "pxqstnd.pal")
            continue;
        SCOPED_TRACE(f.name);
        std::string pic = dir + "/" + f.name, png = pic + ".png", back = pic + ".back";
        write_file(pic, f.bytes);
        ASSERT_TRUE(pic_to_png(pic, png, "", error)) << error;
        ASSERT_TRUE(png_to_pic(png, back, "", error)) << error;
        // Comparing whole files covers the leading palette block and the size words as well as the
        // pixels. The checks after it read the PNG itself, since a round trip alone would not show
        // whether the indices were stored or matched back from colours.
        EXPECT_TRUE(read_file(back) == f.bytes);
        // The PNG is indexed with the picture's own indices.
        decoded_png image;
        ASSERT_TRUE(read_png_file(png, 255, image, error)) << error;
        picture p;
        ASSERT_TRUE(parse_pic_file(f.bytes, p, error)) << error;
        EXPECT_TRUE(image.indexed);
        EXPECT_EQ(image.width, p.width);
        EXPECT_EQ(image.height, p.height);
        EXPECT_EQ(image.pixels, p.pixels);
    }
    // The same through the command line.
    std::string pic = dir + "/toptions.pic";
    // This picture file was written by the loop above, so the part relies on the loop having run.
    EXPECT_EQ(run_tool(dir, {"to-png", pic, dir + "/o.png"}).status, 0);
    EXPECT_EQ(run_tool(dir, {"from-png", dir + "/o.png", dir + "/o.pic"}).status, 0);
    EXPECT_TRUE(read_file(dir + "/o.pic") == read_file(pic));
}

TEST(zantik_pic, png_shows_the_palette_colours) {
    std::string dir = make_scratch_folder();
    // A 16 x 16 picture holding every index once.
    picture p = blank_picture(16, 16, 0);
    // Index i goes to column i % 16 of row i / 16, so 35 lands at x 3, y 2. Read row by row, the
    // picture then lists the palette in order, and byte i of the RGB data can be compared directly
    // with register i.
    for (int i = 0; i < 256; ++i)
        pic_put(p, i % 16, i / 16, i);
    write_file(dir + "/all.pic", pic_file_bytes(p, standard_palette_bytes()));
    // A palette of its own: register values that run through 0..63.
    uint8_t own[768];
    // 7 and 64 have no common factor, so any 64 entries in a row take every value from 0 to 63
    // once. That tests the scaling over the whole register range.
    for (int i = 0; i < 768; ++i)
        own[i] = static_cast<uint8_t>((i * 7) % 64);
    write_file(dir + "/own.pal", palette_file_bytes(own));

    uint8_t standard[768];
    standard_palette(standard);
    const std::pair<std::string, const uint8_t*> cases[] = {{"", standard},
                                                            {dir + "/own.pal", own}};
    for (const auto& [palette, registers] : cases) {
        SCOPED_TRACE(palette.empty() ? "standard palette" : palette);
        std::vector<std::string> args = {"to-png", dir + "/all.pic", dir + "/all.png"};
        if (!palette.empty()) {
            args.push_back("--palette");
            args.push_back(palette);
        }
        ASSERT_EQ(run_tool(dir, args).status, 0);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb = read_as_rgb(dir + "/all.png", w, h);
        ASSERT_EQ(w, 16);
        ASSERT_EQ(h, 16);
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(rgb[i], (registers[i] * 255 + 31) / 63) << "byte " << i;
    }
}

TEST(zantik_pic, colour_pngs_take_the_nearest_palette_colour) {
    std::string dir = make_scratch_folder();
    std::vector<uint8_t> rgb8 = standard_rgb8();
    // Exact colours, colours a little off, and black.
    const int indices[] = {45, 100, 150, 200, 236, 248, 7, 17};
    const int offsets[][3] = {{0, 0, 0}, {3, -2, 1}, {-3, 3, -3}, {0, 0, 0},
                              {2, 2, 2}, {-1, 0, 3}, {3, 1, -2},  {0, -3, 2}};
    std::vector<uint8_t> rgb, rgba;
    std::vector<uint8_t> expected;
    for (size_t k = 0; k < std::size(indices); ++k) {
        ASSERT_TRUE(colour_is_unique(rgb8, indices[k])) << indices[k];
        for (int c = 0; c < 3; ++c) {
            // Without the clamp a channel near either end would wrap in the cast to a byte: 0 - 2
            // would become 254, a very different colour.
            int v = std::clamp(rgb8[indices[k] * 3 + c] + offsets[k][c], 0, 255);
            rgb.push_back(static_cast<uint8_t>(v));
            rgba.push_back(static_cast<uint8_t>(v));
        }
        rgba.push_back(255);
        expected.push_back(static_cast<uint8_t>(indices[k]));
    }
    // A fully transparent white pixel is black.
    rgb.insert(rgb.end(), {0, 0, 0});
    rgba.insert(rgba.end(), {255, 255, 255, 0});
    expected.push_back(0);
    int w = static_cast<int>(expected.size());
    write_plain_png(dir + "/rgb.png", w, 1, PNG_FORMAT_RGB, rgb);
    write_plain_png(dir + "/rgba.png", w, 1, PNG_FORMAT_RGBA, rgba);
    for (const char* name : {"rgb", "rgba"}) {
        SCOPED_TRACE(name);
        std::string png = dir + "/" + name + ".png", pic = dir + "/" + name + ".pic";
        ASSERT_EQ(run_tool(dir, {"from-png", png, pic}).status, 0);
        picture p;
        std::string error;
        ASSERT_TRUE(parse_pic_file(read_file(pic), p, error)) << error;
        EXPECT_EQ(p.width, w);
        EXPECT_EQ(p.height, 1);
        EXPECT_EQ(p.pixels, expected);
    }

    // A grey PNG, matched against a palette of its own that has one grey.
    uint8_t own[768] = {};
    // All entries but 5, 77 and 250 stay black. Grey 150 is 12 from entry 77 (162) in each channel
    // and 170 is 8 from it, while 240 is 15 from white and 78 from grey. Grey 0 matches all the
    // black entries equally, and the lowest index, 0, is expected.
    for (int c = 0; c < 3; ++c)
        own[77 * 3 + c] = 40;  // grey, 162 in 8 bits
    own[5 * 3] = 63;           // red
    for (int c = 0; c < 3; ++c)
        own[250 * 3 + c] = 63;  // white
    write_file(dir + "/own.pal", palette_file_bytes(own));
    write_plain_png(dir + "/grey.png", 4, 1, PNG_FORMAT_GRAY, {0, 150, 170, 240});
    ASSERT_EQ(run_tool(dir, {"from-png", dir + "/grey.png", dir + "/grey.pic", "--palette",
                             dir + "/own.pal"})
                  .status,
              0);
    std::vector<uint8_t> bytes = read_file(dir + "/grey.pic");
    picture p;
    std::string error;
    ASSERT_TRUE(parse_pic_file(bytes, p, error)) << error;
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{0, 77, 77, 250}));
    // The picture's leading block is the palette it was matched against.
    std::vector<uint8_t> own_file = palette_file_bytes(own);
    EXPECT_TRUE(std::equal(own_file.begin(), own_file.end(), bytes.begin()));
}

TEST(zantik_pic, indexed_pngs_keep_their_indices_at_every_depth) {
    std::string dir = make_scratch_folder();
    for (int depth : {1, 2, 4, 8}) {
        SCOPED_TRACE(depth);
        // A width of 13 does not fill whole bytes at depths below 8: a row takes 13, 26 or 52
        // bits. Wrong handling of the padding at a row's end would shift the rows after the first.
        const int w = 13, h = 3;
        std::vector<uint8_t> indices(w * h);
        // 5 is odd, so the pattern steps through every index at depths 1, 2 and 4. At depth 8 the
        // 39 pixels hold the multiples of 5 from 0 to 190.
        for (int i = 0; i < w * h; ++i)
            indices[i] = static_cast<uint8_t>((i * 5) % (1 << depth));
        std::string png = dir + "/d" + std::to_string(depth) + ".png";
        ASSERT_TRUE(write_indexed_png_of_depth(png, w, h, depth, indices));
        std::string pic = png + ".pic", error;
        ASSERT_TRUE(png_to_pic(png, pic, "", error)) << error;
        picture p;
        ASSERT_TRUE(parse_pic_file(read_file(pic), p, error)) << error;
        EXPECT_EQ(p.width, w);
        EXPECT_EQ(p.height, h);
        EXPECT_EQ(p.pixels, indices);
    }
}

TEST(zantik_pic, pictures_over_the_limit_are_refused) {
    std::string dir = make_scratch_folder();
    // The first two sizes go over by one pixel in width alone and in height alone, so each side's
    // limit is tested by itself.
    const int sizes[][2] = {{256, 1}, {1, 256}, {300, 300}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + " x " + std::to_string(s[1]));
        std::string png = dir + "/big.png";
        write_plain_png(png, s[0], s[1], PNG_FORMAT_GRAY,
                        std::vector<uint8_t>(static_cast<size_t>(s[0]) * s[1], 9));
        tool_result r = run_tool(dir, {"from-png", png, dir + "/big.pic"});
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("too big"), std::string::npos) << r.err;
        EXPECT_FALSE(file_exists(dir + "/big.pic"));
    }
    // The largest picture there is goes through.
    write_plain_png(dir + "/max.png", 255, 255, PNG_FORMAT_GRAY, std::vector<uint8_t>(255 * 255));
    EXPECT_EQ(run_tool(dir, {"from-png", dir + "/max.png", dir + "/m.pic"}).status, 0);
    // 1536 bytes of palette and 4 of size words come before the pixels, which take 2 bytes each:
    // 1540 + 2 * 65025 = 131590.
    EXPECT_EQ(read_file(dir + "/m.pic").size(), 1540u + 2u * 255 * 255);
}

TEST(zantik_pic, help_and_version_go_to_standard_output_with_status_0) {
    const std::string dir = make_scratch_folder();
    for (const char* option : {"--help", "-h"}) {
        tool_result r = run_tool(dir, {option});
        EXPECT_EQ(r.status, 0) << option;
        // rfind with position 0 can only match at the very start, so a result of 0 means the
        // output begins with the usage text.
        EXPECT_EQ(r.out.rfind("usage: zantik-pic to-png", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("show-palette"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "") << option;
    }
    tool_result r = run_tool(dir, {"--version"});
    EXPECT_EQ(r.status, 0);
    // Windows' C runtime ends a line with CR LF.
    r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
    EXPECT_EQ(r.out, std::string("zantik-pic ") + ZANTIK_VERSION + "\n");
    EXPECT_EQ(r.err, "");
    // With anything else they are bad usage.
    EXPECT_EQ(run_tool(dir, {"--help", "to-png"}).status, 2);
    EXPECT_EQ(run_tool(dir, {"--versions"}).status, 2);
}

TEST(zantik_pic, bad_input_gives_one_line_and_a_failing_status) {
    std::string dir = make_scratch_folder();
    std::vector<uint8_t> pic = pic_file_bytes(title_picture(), standard_palette_bytes());
    write_file(dir + "/good.pic", pic);
    // 2000 bytes hold the palette, the size words and 230 pixels (1540 + 460), so this file has a
    // complete header and is short only in its pixels. The title picture needs at least that many
    // bytes for the cut to be valid.
    write_file(dir + "/short.pic", std::vector<uint8_t>(pic.begin(), pic.begin() + 2000));
    write_file(dir + "/text.png", {'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd', '\n'});
    write_file(dir + "/small.pal", std::vector<uint8_t>(100, 1));
    std::vector<uint8_t> bright_pal(1536, 0);
    // Palette files hold one word a register with the low byte first, so byte 30 is the low byte
    // of word 15, the red of colour 5. Its value is one over the limit of 63, in a file of the
    // right size.
    bright_pal[30] = 64;
    write_file(dir + "/bright.pal", bright_pal);
    std::string error;
    ASSERT_TRUE(pic_to_png(dir + "/good.pic", dir + "/good.png", "", error)) << error;
    std::vector<uint8_t> png = read_file(dir + "/good.png");
    write_file(dir + "/cut.png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
    std::vector<uint8_t> damaged = png;
    damaged[damaged.size() / 2] ^= 0x55;  // inside the image data: its check sum fails
    write_file(dir + "/damaged.png", damaged);

    // The second string is split at white space into arguments, so no file name in it may contain
    // a space. New cases should write to out.pic or out.png, as the check after each run looks for
    // out.pic.
    const char* cases[][2] = {
        {"no arguments", ""},
        {"unknown command", "to-gif a b"},
        {"too few arguments", "to-png only-one"},
        {"stray option", "show-palette a.pal b.png --palette c.pal"},
        {"missing picture", "to-png nothing.pic out.png"},
        {"short picture", "to-png short.pic out.png"},
        {"palette of the wrong size", "to-png good.pic out.png --palette small.pal"},
        {"palette over 63", "to-png good.pic out.png --palette bright.pal"},
        {"missing PNG", "from-png nothing.png out.pic"},
        {"text as PNG", "from-png text.png out.pic"},
        {"cut PNG", "from-png cut.png out.pic"},
        {"damaged PNG", "from-png damaged.png out.pic"},
        {"unwritable picture", "from-png good.png no-such-folder/out.pic"},
        {"chart of a short palette", "show-palette small.pal out.png"},
        {"chart of a missing palette", "show-palette nothing.pal out.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // Run inside the scratch folder so that relative names land there.
        std::vector<std::string> args;
        std::istringstream words(c[1]);
        for (std::string word; words >> word;)
            args.push_back(word);
        tool_result r = run_tool(dir, args);
        EXPECT_NE(r.status, 0);
        // A crash also gives a non-zero status, so this bound keeps one from passing as a refusal.
        EXPECT_LT(r.status, 128) << "killed by a signal";
        EXPECT_EQ(line_count(r.err), 1) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(file_exists(dir + "/out.pic"));
    }
}

TEST(zantik_pic, palette_chart_shows_each_colour_with_its_number) {
    std::string dir = make_scratch_folder();
    write_file(dir + "/std.pal", standard_palette_bytes());
    ASSERT_EQ(run_tool(dir, {"show-palette", dir + "/std.pal", dir + "/chart.png"}).status, 0);
    decoded_png chart;
    std::string error;
    // The chart is 16 * 28 + 1 = 449 pixels wide, more than a picture may be, so it is read with a
    // limit of 1000 and not 255.
    ASSERT_TRUE(read_png_file(dir + "/chart.png", 1000, chart, error)) << error;
    ASSERT_TRUE(chart.indexed);
    const int cell_w = 28, cell_h = 18;
    // The one pixel more closes the grid on the right and at the bottom. These checks must stop
    // the test when they fail, because the lambda below indexes the pixels without a bounds check.
    ASSERT_EQ(chart.width, 16 * cell_w + 1);
    ASSERT_EQ(chart.height, 16 * cell_h + 1);
    auto at = [&](int x, int y) { return chart.pixels[static_cast<size_t>(y) * chart.width + x]; };
    for (int i = 0; i < 256; ++i) {
        // Cells run row by row: colour 35 has its corner at x 3 * 28 = 84, y 2 * 18 = 36. The
        // chart is compared by index, so a swatch with the right colour but another index would
        // fail.
        int x = (i % 16) * cell_w, y = (i / 16) * cell_h;
        // The swatch's corners are the colour itself.
        EXPECT_EQ(at(x + 2, y + 2), i);
        EXPECT_EQ(at(x + cell_w - 2, y + cell_h - 2), i);
        // Its number stands in another colour in the middle.
        int label = 0;
        // Counts the pixels in the cell's middle 7 rows that differ from the swatch. The test asks
        // for at least 8 of them and does not read the digits.
        for (int v = y + 6; v < y + 13; ++v)
            for (int u = x + 1; u < x + cell_w; ++u)
                label += at(u, v) != i;
        EXPECT_GE(label, 8) << "cell " << i;
    }
}

TEST(zantik_pic, reader_survives_damaged_files) {
    std::vector<uint8_t> png;
    {
        std::string dir = make_scratch_folder(), error;
        write_file(dir + "/t.pic", pic_file_bytes(options_picture(), standard_palette_bytes()));
        ASSERT_TRUE(pic_to_png(dir + "/t.pic", dir + "/t.png", "", error)) << error;
        png = read_file(dir + "/t.png");
    }
    decoded_png image;
    std::string error;
    // The undamaged file has to be readable first, or the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(read_png_memory(png.data(), png.size(), 255, image, error)) << error;
    // Every cut, and a spread of changed bytes: each read either works or
    // says why, and never reads or writes out of bounds.
    int refused = 0;
    // Lengths go up in steps of 7, starting with an empty file. A cut that still reads is not an
    // error here; a refusal has to come with a message.
    for (size_t size = 0; size < png.size(); size += 7) {
        error.clear();
        if (!read_png_memory(png.data(), size, 255, image, error)) {
            ++refused;
            EXPECT_FALSE(error.empty());
        }
    }
    EXPECT_GT(refused, 0);
    // The fixed seed gives the same damage on every run, so a failure can be repeated. The product
    // is meant to overflow, which for an unsigned type just wraps.
    uint32_t seed = 12345;
    for (int k = 0; k < 3000; ++k) {
        std::vector<uint8_t> bad = png;
        // Changes 1 to 4 bytes, by k % 4. Place and value come from different bits of the seed; a
        // new byte may happen to equal the old one, which is one more reason why a successful read
        // is allowed.
        for (int n = 0; n < 1 + k % 4; ++n) {
            seed = seed * 1103515245u + 12345u;
            size_t at = (seed >> 8) % bad.size();
            bad[at] = static_cast<uint8_t>(seed >> 24);
        }
        error.clear();
        if (read_png_memory(bad.data(), bad.size(), 255, image, error)) {
            EXPECT_LE(image.width, 255);
            // A successful read must leave as many bytes as its size promises: one a pixel for an
            // indexed image and three for a colour one. Callers index the pixels by width and
            // height, so a mismatch would take them out of bounds.
            EXPECT_EQ(image.pixels.size(),
                      static_cast<size_t>(image.width) * image.height * (image.indexed ? 1 : 3));
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(zantik_pic, nearest_colour_prefers_the_lowest_index_on_a_tie) {
    std::vector<uint8_t> rgb(768, 0);
    rgb[10 * 3] = 200;
    rgb[20 * 3] = 200;
    rgb[30 * 3 + 2] = 100;
    // Entries 10 and 20 are the same red, both 10 away from 190, so the lower one wins. Blue 90 is
    // 10 from entry 30 and 90 from black; blue 10 is the reverse, and of the many black entries 0
    // is the lowest.
    EXPECT_EQ(nearest_colour(rgb.data(), 190, 0, 0), 10);
    EXPECT_EQ(nearest_colour(rgb.data(), 0, 0, 90), 30);
    EXPECT_EQ(nearest_colour(rgb.data(), 0, 0, 10), 0);
}

// A write that fails (here: a file size limit of 512 bytes, as a full disk
// would) leaves the old output whole and names the file and the reason; a
// named pipe given as input or output is refused at once.
TEST(zantik_pic, a_failed_write_keeps_the_old_file_and_pipes_are_refused) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: named pipes and a file-size limit";
#else
    const std::string dir = make_scratch_folder();
    std::string error;
    write_file(dir + "/good.pic", pic_file_bytes(title_picture(), standard_palette_bytes()));
    write_file(dir + "/good.pal", standard_palette_bytes());
    ASSERT_TRUE(pic_to_png(dir + "/good.pic", dir + "/good.png", "", error)) << error;
    const std::vector<uint8_t> old_bytes = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    // Both files exist before the first folder listing, so the shell's redirections do not show up
    // as new files when the listings are compared.
    write_file(dir + "/stdout.txt", {});
    write_file(dir + "/stderr.txt", {});
    struct write_case {
        const char* what;
        const char* args;
        const char* output;  // holds old_bytes before the run; nullptr: none
        bool size_limit;
        const char* named;  // in the one line on standard error
    };
    const write_case cases[] = {
        {"picture on a full disk", "from-png good.png old.pic", "old.pic", true, "old.pic"},
        {"PNG on a full disk", "to-png good.pic old.png", "old.png", true, "old.png"},
        {"chart on a full disk", "show-palette good.pal old.png", "old.png", true, "old.png"},
        {"pipe as the picture", "to-png pipe out.png", nullptr, false, "pipe"},
        {"pipe as the PNG", "from-png pipe out.pic", nullptr, false, "pipe"},
        {"pipe as the palette", "to-png good.pic out.png --palette pipe", nullptr, false, "pipe"},
        {"pipe as the output", "to-png good.pic pipe", nullptr, false, "pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.output != nullptr) {
            write_file(dir + "/" + c.output, old_bytes);
        }
        // Taken after the old output is in place and before the run, so a temporary file left by a
        // failed write shows as a difference.
        const std::vector<std::string> before = folder_listing(dir);
        // Going over the limit raises XFSZ, which would normally end the process. Ignoring it in
        // the shell carries over to the programs it starts, so the write fails with EFBIG and the
        // tool can report it.
        const std::string limit = c.size_limit ? "trap '' XFSZ; ulimit -f 1; " : "";
        // Opening a pipe with nobody at the other end can wait for ever. timeout ends such a run
        // after 20 seconds with a status of its own, so the check for status 1 fails instead of
        // the test hanging. The paths stand in single quotes and must not contain one.
        const int status = run_process({"sh", "-c",
                                        "cd '" + dir + "' && " + limit + "timeout 20 '" + tool +
                                            "' " + c.args + " > stdout.txt 2> stderr.txt"});
        const std::vector<uint8_t> e = read_file(dir + "/stderr.txt");
        const std::string err(e.begin(), e.end());
        EXPECT_EQ(status, 1) << err;
        EXPECT_EQ(line_count(err), 1) << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        if (c.size_limit) {
            EXPECT_NE(err.find(std::strerror(EFBIG)), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
        }
        if (c.output != nullptr) {
            EXPECT_EQ(read_file(dir + "/" + c.output), old_bytes) << "the old output was lost";
        }
        EXPECT_FALSE(file_exists(dir + "/out.png"));
        EXPECT_FALSE(file_exists(dir + "/out.pic"));
        std::vector<std::string> after = folder_listing(dir);
        EXPECT_EQ(after, before) << "a new file was left behind";
    }
#endif
}

TEST(zantik_pic, an_output_behind_a_symbolic_link_is_written_into_its_file) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX system's test: a symbolic link and permission bits";
#else
    const std::string dir = make_scratch_folder();
    std::string error;
    write_file(dir + "/good.pic", pic_file_bytes(title_picture(), standard_palette_bytes()));
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    write_file(dir + "/real/out.png", {'o', 'l', 'd'});
    // 0600 is narrower than the mode a new file usually gets, so finding it again after the write
    // shows that the permissions were kept.
    ASSERT_EQ(chmod((dir + "/real/out.png").c_str(), 0600), 0);
    // A relative target is resolved from the link's own folder, not from the current one, so this
    // points to real/out.png inside the scratch folder.
    ASSERT_EQ(symlink("real/out.png", (dir + "/out.png").c_str()), 0);
    ASSERT_TRUE(pic_to_png(dir + "/good.pic", dir + "/out.png", "", error)) << error;
    char target[64] = {};
    // readlink adds no final zero; the zeroed buffer and the size less one supply it. The call
    // fails on an ordinary file, so this also catches an output that replaced the link.
    ASSERT_GT(readlink((dir + "/out.png").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "real/out.png");
    struct stat info {};
    ASSERT_EQ(stat((dir + "/real/out.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    int w = 0, h = 0;
    // Read by its real name, the file must now be a PNG of the title's size. The three old bytes
    // are no PNG and would give an empty result.
    EXPECT_FALSE(read_as_rgb(dir + "/real/out.png", w, h).empty());
    EXPECT_EQ(w, title_picture().width);
    EXPECT_EQ(folder_listing(dir + "/real"), std::vector<std::string>{"out.png"});
#endif
}
