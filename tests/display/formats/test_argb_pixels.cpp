// Frames: the colour registers as 8-bit colours, and the screen's
// indices through them into a frame with padded rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/formats/argb_pixels.h"

namespace {

TEST(frame, registers_give_8_bit_colours_and_indices_pick_them) {
    std::vector<uint8_t> registers(768, 0);
    registers[3 * 1 + 0] = 63;  // colour 1: red 63, green 1, blue 32
    registers[3 * 1 + 1] = 1;
    registers[3 * 1 + 2] = 32;
    registers[3 * 255 + 2] = 63;
    uint32_t colours[256];
    registers_to_argb(registers.data(), colours);
    EXPECT_EQ(colours[0], 0xFF000000u);
    EXPECT_EQ(colours[1], 0xFFFF0482u);  // (v * 255 + 31) / 63: 255, 4, 130
    EXPECT_EQ(colours[255], 0xFF0000FFu);

    std::vector<uint8_t> screen(320 * 200, 0);
    screen[0] = 1;
    screen[199 * 320 + 319] = 255;
    const int pitch = 330;
    std::vector<uint32_t> out(pitch * 200, 0x12345678u);
    screen_to_argb(screen.data(), colours, out.data(), pitch);
    EXPECT_EQ(out[0], 0xFFFF0482u);
    EXPECT_EQ(out[1], 0xFF000000u);
    EXPECT_EQ(out[199 * pitch + 319], 0xFF0000FFu);
    EXPECT_EQ(out[pitch - 1], 0x12345678u);  // padding untouched
}

}  // namespace
