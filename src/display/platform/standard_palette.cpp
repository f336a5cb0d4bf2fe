// The game's standard colours.
//
// Registers 20..229 are ten ramps of 21 colours, one hue each, running from
// a dark shade (base) through the full colour (base + 14) to a pale tint
// (base + 20). Every channel rises or stays along a ramp, so each ramp gets
// brighter step by step: gradients read as gradients and the concentric
// rings of a stone read as a bevel.
//
// Registers 0..19 and 230..255 hold the colours that only the pictures use:
// black, a steel blue ramp, a neutral grey ramp, a gold ramp and a red ramp.
#include "display/platform/standard_palette.h"

#include <array>
#include <iterator>

#include "display/platform/machine_sizes.h"

namespace {

struct rgb6 {
    int r, g, b;
};

struct ramp_keys {
    int base;
    rgb6 dark;    // base
    rgb6 full;    // base + 14
    rgb6 bright;  // base + 20
};

constexpr int ramp_length = 21;
constexpr int full_step = 14;

// Dark, full and bright colour of each ramp; each channel dark <= full <= bright.
constexpr std::array<ramp_keys, 10> ramps = {{
    {20, {3, 8, 0}, {30, 56, 4}, {50, 63, 34}},    // lime
    {41, {0, 8, 3}, {4, 48, 20}, {36, 63, 44}},    // emerald green
    {62, {5, 1, 12}, {34, 12, 60}, {52, 42, 63}},  // violet
    {83, {0, 2, 13}, {6, 24, 58}, {30, 46, 63}},   // royal blue
    {104, {11, 0, 0}, {58, 6, 4}, {63, 38, 32}},   // red
    {125, {10, 0, 8}, {56, 8, 46}, {63, 38, 58}},  // magenta
    {146, {11, 7, 0}, {60, 50, 4}, {63, 63, 38}},  // yellow gold
    {167, {12, 3, 0}, {63, 26, 0}, {63, 50, 26}},  // orange
    {188, {0, 7, 10}, {4, 48, 54}, {38, 63, 63}},  // cyan
    {209, {6, 7, 9}, {38, 40, 46}, {63, 63, 63}},  // silver
}};

// Picture-only colours: runs of registers blended between a few stops.
struct stop {
    int index;
    rgb6 colour;
};

constexpr stop steel_stops[] = {{1, {1, 2, 5}}, {12, {38, 44, 56}}};
constexpr stop red_stops[] = {{13, {8, 0, 0}}, {19, {56, 8, 2}}};
constexpr stop grey_stops[] = {{230, {6, 6, 6}}, {241, {63, 63, 63}}};
constexpr stop gold_stops[] = {
    {242, {12, 4, 0}}, {246, {42, 20, 0}}, {250, {62, 44, 6}}, {253, {63, 62, 42}}};
constexpr stop glint_stops[] = {{254, {63, 63, 52}}, {255, {63, 63, 63}}};

// Rounded linear step a + (b - a) * k / n for non-negative results.
int blend(int a, int b, int k, int n) {
    return a + ((b - a) * k * 2 + (b >= a ? n : -n)) / (2 * n);
}

void put(uint8_t* block, int index, int r, int g, int b) {
    block[index * 3 + 0] = static_cast<uint8_t>(r);
    block[index * 3 + 1] = static_cast<uint8_t>(g);
    block[index * 3 + 2] = static_cast<uint8_t>(b);
}

void put_blend(uint8_t* block, int index, rgb6 from, rgb6 to, int k, int n) {
    put(block, index, blend(from.r, to.r, k, n), blend(from.g, to.g, k, n),
        blend(from.b, to.b, k, n));
}

void put_run(uint8_t* block, const stop* stops, size_t count) {
    for (size_t s = 0; s + 1 < count; ++s) {
        int n = stops[s + 1].index - stops[s].index;
        for (int k = 0; k <= n; ++k)
            put_blend(block, stops[s].index + k, stops[s].colour, stops[s + 1].colour, k, n);
    }
}

}  // namespace

void standard_palette(uint8_t* block_768) {
    for (int i = 0; i < register_block_size; ++i)
        block_768[i] = 0;
    for (const ramp_keys& ramp : ramps) {
        for (int k = 0; k < ramp_length; ++k) {
            if (k <= full_step)
                put_blend(block_768, ramp.base + k, ramp.dark, ramp.full, k, full_step);
            else
                put_blend(block_768, ramp.base + k, ramp.full, ramp.bright, k - full_step,
                          ramp_length - 1 - full_step);
        }
    }
    put_run(block_768, steel_stops, std::size(steel_stops));
    put_run(block_768, red_stops, std::size(red_stops));
    put_run(block_768, grey_stops, std::size(grey_stops));
    put_run(block_768, gold_stops, std::size(gold_stops));
    put_run(block_768, glint_stops, std::size(glint_stops));
}
