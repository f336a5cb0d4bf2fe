// The window's icon from the emblem picture: read column by column
// through the palette, and refused when short.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/formats/emblem.h"

namespace {

std::vector<uint8_t> picture_file(int width, int height, const std::vector<int>& column_order) {
    std::vector<uint8_t> bytes(1536, 0xEE);
    bytes.push_back(static_cast<uint8_t>(width));
    bytes.push_back(static_cast<uint8_t>(width >> 8));
    bytes.push_back(static_cast<uint8_t>(height));
    bytes.push_back(static_cast<uint8_t>(height >> 8));
    for (int index : column_order) {
        bytes.push_back(static_cast<uint8_t>(index));
        bytes.push_back(0x7A);  // high byte: not part of the index
    }
    return bytes;
}

TEST(emblem, pictures_are_read_column_by_column_through_the_palette) {
    std::vector<uint8_t> palette_file(256 * 6, 0);
    // Entry 1 pure red, entry 2 pure blue, high bytes set to show they are ignored.
    palette_file[6 * 1] = 63;
    palette_file[6 * 1 + 1] = 0xC0;
    palette_file[6 * 2 + 4] = 63;
    palette_file[6 * 2 + 5] = 0x01;
    uint8_t registers[768];
    ASSERT_TRUE(decode_palette_file(palette_file, registers));
    EXPECT_EQ(registers[3], 63);
    EXPECT_EQ(registers[8], 63);

    // 2 wide, 3 high; column 0 is 1,2,0 from the top, column 1 is 0,0,1.
    std::vector<uint8_t> picture = picture_file(2, 3, {1, 2, 0, 0, 0, 1});
    emblem_picture emblem;
    ASSERT_TRUE(decode_emblem(picture, registers, emblem));
    EXPECT_EQ(emblem.width, 2);
    EXPECT_EQ(emblem.height, 3);
    const std::vector<uint32_t> expected = {0xFFFF0000u, 0xFF000000u,   // row 0
                                            0xFF0000FFu, 0xFF000000u,   // row 1
                                            0xFF000000u, 0xFFFF0000u};  // row 2
    EXPECT_EQ(emblem.argb, expected);

    picture.pop_back();
    EXPECT_FALSE(decode_emblem(picture, registers, emblem));
    EXPECT_FALSE(decode_emblem(picture_file(0, 3, {}), registers, emblem));
    EXPECT_FALSE(decode_palette_file(std::vector<uint8_t>(100, 0), registers));
}

}  // namespace
