// The bell's samples: a third of a second of 900 Hz square wave a bell,
// bells in a row as separate beeps and a long backlog cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/backends/window/bell_wave.h"

namespace {

struct beep {
    int start;
    int length;
    int sign_changes;
};

// The sounding stretches of samples: runs of non-zero samples (a square
// wave never passes through zero while it sounds).
std::vector<beep> beeps_in(const std::vector<int16_t>& samples) {
    std::vector<beep> beeps;
    for (size_t i = 0; i < samples.size();) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        beep b{static_cast<int>(i), 0, 0};
        size_t j = i;
        while (j < samples.size() && samples[j] != 0) {
            if (j > i && (samples[j] > 0) != (samples[j - 1] > 0))
                ++b.sign_changes;
            ++j;
        }
        b.length = static_cast<int>(j - i);
        beeps.push_back(b);
        i = j;
    }
    return beeps;
}

std::vector<int16_t> play(bell_voice& voice, uint32_t rung, int frames, int rate, int chunk) {
    std::vector<int16_t> samples(frames);
    for (int at = 0; at < frames; at += chunk) {
        int n = std::min(chunk, frames - at);
        fill_bell_samples(voice, rung, samples.data() + at, n, rate);
    }
    return samples;
}

// The player's volume scales the wave: 100 is the bell as it always was
// (6000), 50 half of it, 0 silence, the beep's timing the same.
TEST(bell_wave, the_volume_scales_the_amplitude) {
    const struct {
        int volume;
        int16_t amplitude;
    } cases[] = {{100, 6000}, {50, 3000}, {1, 60}, {0, 0}};
    for (const auto& c : cases) {
        bell_voice voice;
        voice.volume = c.volume;
        const std::vector<int16_t> samples = play(voice, 1, 48000, 48000, 512);
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_EQ(*high, c.amplitude) << c.volume;
        EXPECT_EQ(*low, -c.amplitude) << c.volume;
        for (int16_t sample : samples)
            ASSERT_TRUE(sample == 0 || sample == c.amplitude || sample == -c.amplitude) << c.volume;
        EXPECT_EQ(voice.bells_played, 1u) << "the bell is played, silent or not";
    }
}

TEST(bell_wave, one_bell_is_a_third_of_a_second_of_900_hz_square_wave) {
    for (int rate : {44100, 48000}) {
        bell_voice voice;
        std::vector<int16_t> samples = play(voice, 1, rate, rate, 512);
        std::vector<beep> beeps = beeps_in(samples);
        ASSERT_EQ(beeps.size(), 1u) << rate;
        double seconds = static_cast<double>(beeps[0].length) / rate;
        EXPECT_NEAR(seconds, 1.0 / 3, 0.02) << rate;
        double hz = beeps[0].sign_changes / 2.0 / seconds;
        EXPECT_NEAR(hz, 900, 20) << rate;
        for (int16_t s : samples)
            ASSERT_TRUE(s == 0 || s == bell_amplitude || s == -bell_amplitude);
    }
}

TEST(bell_wave, bells_in_a_row_are_separate_beeps) {
    const int rate = 48000;
    bell_voice voice;
    // Three bells rung at once, played through callbacks of 441 samples.
    std::vector<int16_t> samples = play(voice, 3, 2 * rate, rate, 441);
    std::vector<beep> beeps = beeps_in(samples);
    ASSERT_EQ(beeps.size(), 3u);
    for (size_t i = 1; i < beeps.size(); ++i) {
        int gap = beeps[i].start - (beeps[i - 1].start + beeps[i - 1].length);
        EXPECT_GE(gap, rate * 40 / 1000) << i;   // clearly apart
        EXPECT_LE(gap, rate * 150 / 1000) << i;  // still a quick series
        EXPECT_EQ(beeps[i].length, beeps[0].length);
    }
    // Played out: silence until the next bell, which then sounds at once.
    std::vector<int16_t> quiet = play(voice, 3, rate / 10, rate, 441);
    EXPECT_TRUE(beeps_in(quiet).empty());
    std::vector<int16_t> again = play(voice, 4, rate / 10, rate, 441);
    ASSERT_FALSE(beeps_in(again).empty());
    EXPECT_EQ(beeps_in(again)[0].start, 0);
}

TEST(bell_wave, a_long_backlog_is_cut_short) {
    const int rate = 8000;
    bell_voice voice;
    std::vector<int16_t> samples = play(voice, 1000, 20 * rate, rate, 256);
    EXPECT_EQ(beeps_in(samples).size(), static_cast<size_t>(bell_backlog));
}

}  // namespace
