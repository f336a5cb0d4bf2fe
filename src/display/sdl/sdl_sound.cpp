// The bell: the audio device and its callback, which plays the bells the
// game has counted.
#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "display/sdl/bell_wave.h"
#include "display/sdl/sdl_window.h"

namespace {

constexpr int bell_sample_rate = 48000;

void fill_audio(void*, Uint8* stream, int length) {
    static bell_voice voice;  // only the audio thread touches it
    fill_bell_samples(voice, shared().bells.load(std::memory_order_acquire),
                      reinterpret_cast<int16_t*>(stream), length / 2, bell_sample_rate);
}

SDL_AudioDeviceID open_audio_device() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want{};
    want.freq = bell_sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill_audio;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the device wants, so the
    // callback always fills 48 kHz mono 16-bit samples.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device != 0)
        SDL_PauseAudioDevice(device, 0);
    return device;
}

}  // namespace

// Without a sound card the game is silent.
SDL_AudioDeviceID open_bell_audio() {
    return with_quiet_stderr(open_audio_device);
}
