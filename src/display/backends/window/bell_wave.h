// The PC speaker's beep as audio samples: a square wave of about 900 Hz
// for a third of a second, then a short silence, so that bells rung one
// after another are heard as separate beeps. The game's thread only counts
// the bells; the audio thread plays them off that count.
#pragma once

#include <cstdint>

constexpr int bell_frequency = 900;
constexpr int bell_tone_ms = 333;
constexpr int bell_gap_ms = 70;
constexpr int bell_backlog = 8;  // bells beyond this many waiting are not played
constexpr int16_t bell_amplitude = 6000;

struct bell_voice {
    uint32_t bells_played = 0;  // of the count, the bells begun so far
    int position = -1;          // sample within the current beep and gap; -1 idle
    int volume = 100;           // the player's, 0 (silent) .. 100 (bell_amplitude)
};

// The amplitude of the beep's square wave at a volume of 0 .. 100.
int16_t bell_amplitude_at(int volume);

// Fills frames mono samples at rate Hz: the beep in progress, then one
// beep for each bell that the count has above bells_played, at the
// voice's volume.
void fill_bell_samples(bell_voice& voice, uint32_t bells_rung, int16_t* out, int frames, int rate);
