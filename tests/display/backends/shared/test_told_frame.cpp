// The frame told to the presenter: the machine's memory as it was at the
// tell, whatever the game draws after it, and never a copy torn by a tell
// that comes while the presenter takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "display/backends/shared/told_frame.h"
#include "display/platform/machine.h"
#include "display/services.h"
#include "test_support.h"

namespace {

// As the services write: the rows and the registers noted as written.
void fill_machine(uint8_t screen_value, uint8_t register_value) {
    for (auto& pixel : machine().screen)
        pixel.store(screen_value, std::memory_order_relaxed);
    for (auto& value : machine().registers)
        value.store(register_value, std::memory_order_relaxed);
    note_rows_written(machine(), 0, screen_height - 1);
    machine().registers_written = true;
    machine().changes.fetch_add(1);
}

struct copy_of_frame {
    std::vector<uint8_t> screen = std::vector<uint8_t>(screen_size);
    std::vector<uint8_t> registers = std::vector<uint8_t>(register_block_size);
    uint32_t changes = 0;
};

}  // namespace

TEST(told_frame, holds_the_machine_as_told_not_what_is_drawn_after) {
    reset_machine();
    auto frame = std::make_unique<told_frame>();
    fill_machine(7, 21);
    machine().screen[123].store(9, std::memory_order_relaxed);
    const uint32_t told_changes = machine().changes.load();
    publish_told_frame(*frame);
    // The game runs on ahead of its moment: none of this is told yet.
    fill_machine(40, 63);
    copy_of_frame copy;
    copy_told_frame(*frame, copy.screen.data(), copy.registers.data(), copy.changes);
    EXPECT_EQ(copy.changes, told_changes);
    EXPECT_EQ(copy.screen[123], 9);
    EXPECT_EQ(std::count(copy.screen.begin(), copy.screen.end(), 7), screen_size - 1);
    EXPECT_EQ(std::count(copy.registers.begin(), copy.registers.end(), 21), register_block_size);
    // The next tell brings it.
    publish_told_frame(*frame);
    copy_told_frame(*frame, copy.screen.data(), copy.registers.data(), copy.changes);
    EXPECT_EQ(copy.changes, machine().changes.load());
    EXPECT_EQ(std::count(copy.screen.begin(), copy.screen.end(), 40), screen_size);
}

// Each tell copies only what the services wrote since the one before; the
// copies add up to the machine as it is, drawing, text, a scroll, a
// cleared screen and the registers alike.
TEST(told_frame, tells_after_each_drawing_give_the_machine_whole) {
    start_scratch_machine();
    auto frame = std::make_unique<told_frame>();
    copy_of_frame copy;
    auto expect_told_is_machine = [&](const char* after) {
        publish_told_frame(*frame);
        copy_told_frame(*frame, copy.screen.data(), copy.registers.data(), copy.changes);
        std::vector<uint8_t> registers(register_block_size);
        copy_registers(registers.data());
        EXPECT_EQ(copy.screen, screen_pixels()) << after;
        EXPECT_EQ(copy.registers, registers) << after;
        EXPECT_EQ(copy.changes, machine().changes.load()) << after;
    };
    expect_told_is_machine("the start");
    set_colour(12);
    draw_rectangle(1, 10, 20, 60, 24);
    expect_told_is_machine("a filled box");
    set_pixel(319, 199);
    set_colour(3);
    draw_rectangle(0, 100, 150, 200, 190);
    expect_told_is_machine("a pixel and a frame");
    set_text_colour(14);
    set_text_position(3, 5);
    output_text("told");
    expect_told_is_machine("text");
    set_text_position(25, 1);
    output_text("frame\n");  // the last row: the screen scrolls up
    expect_told_is_machine("a scroll");
    std::vector<uint8_t> block(register_block_size);
    for (int i = 0; i < register_block_size; ++i)
        block[i] = static_cast<uint8_t>(i % 64);
    write_colour_registers(block.data());
    remap_palette(7, 0x3f2010);
    expect_told_is_machine("the registers");
    clear_screen();
    expect_told_is_machine("a cleared screen");
}

TEST(told_frame, a_frame_being_written_is_not_taken) {
    reset_machine();
    auto frame = std::make_unique<told_frame>();
    publish_told_frame(*frame);
    copy_of_frame copy;
    EXPECT_TRUE(
        try_copy_told_frame(*frame, copy.screen.data(), copy.registers.data(), copy.changes));
    frame->sequence.fetch_add(1);  // as the game thread does while it writes
    EXPECT_FALSE(
        try_copy_told_frame(*frame, copy.screen.data(), copy.registers.data(), copy.changes));
    frame->sequence.fetch_add(1);
    EXPECT_TRUE(
        try_copy_told_frame(*frame, copy.screen.data(), copy.registers.data(), copy.changes));
}

// Tells come one after another while the presenter takes copies: each copy
// is one frame whole (all its bytes one value, the value its change count
// goes with), never two mixed.
TEST(told_frame, copies_taken_during_tells_are_whole) {
    reset_machine();
    auto frame = std::make_unique<told_frame>();
    fill_machine(1, 30);  // frame 0; frame n shows n % 2 + 1 at change base + n
    const uint32_t base = machine().changes.load();
    publish_told_frame(*frame);
    std::atomic<bool> done{false};
    std::thread game([&] {
        for (int n = 1; n <= 400; ++n) {
            fill_machine(static_cast<uint8_t>(n % 2 + 1), static_cast<uint8_t>(n % 2 + 30));
            publish_told_frame(*frame);
        }
        done.store(true);
    });
    copy_of_frame copy;
    int copies = 0;
    int torn = 0;
    while (!done.load() || copies < 50) {
        copy_told_frame(*frame, copy.screen.data(), copy.registers.data(), copy.changes);
        ++copies;
        const uint8_t first = copy.screen[0];
        const bool whole =
            std::count(copy.screen.begin(), copy.screen.end(), first) == screen_size &&
            std::count(copy.registers.begin(), copy.registers.end(), first + 29) ==
                register_block_size &&
            (copy.changes - base) % 2 == static_cast<uint32_t>(first - 1);
        torn += whole ? 0 : 1;
    }
    game.join();
    EXPECT_EQ(torn, 0) << "of " << copies << " copies";
}
