/*
 * Turns a count of bells rung into square-wave samples. The voice carries the played count and the
 * position within a beep from one call to the next, so a beep may span several buffers.
 */
#include "display/backends/window/bell_wave.h"

int16_t bell_amplitude_at(int volume) {
    const int kept = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    return static_cast<int16_t>(bell_amplitude * kept / 100);
}

void fill_bell_samples(bell_voice& voice, uint32_t bells_rung, int16_t* out, int frames, int rate) {
    const int16_t amplitude = bell_amplitude_at(voice.volume);
    const int tone = rate * bell_tone_ms / 1000;
    // At 44100 Hz a beep is 14685 samples and its gap 3087, so a period is 17772.
    const int period = tone + rate * bell_gap_ms / 1000;
    // Unsigned difference: the count may wrap.
    if (bells_rung - voice.bells_played > static_cast<uint32_t>(bell_backlog)) {
        // With 20 rung and 3 played, played becomes 12 and the last 8 sound.
        voice.bells_played = bells_rung - bell_backlog;
    }
    for (int i = 0; i < frames; ++i) {
        if (voice.position < 0 && voice.bells_played != bells_rung) {
            ++voice.bells_played;
            voice.position = 0;
        }
        if (voice.position < 0) {
            out[i] = 0;
            continue;
        }
        int p = voice.position;
        if (p < tone) {
            // Half periods counted exactly in integers: no drift, each beep
            // starts high.
            long half = static_cast<long>(p) * 2 * bell_frequency / rate;
            out[i] = (half % 2 == 0) ? amplitude : static_cast<int16_t>(-amplitude);
        } else {
            out[i] = 0;
        }
        if (++voice.position == period)
            voice.position = -1;
    }
}
