// The bell: a thread of its own opens the audio device when a bell is
// rung and closes it again (the audio subsystem with it) once every bell
// has been played and none has come for a while. So SDL's audio threads,
// the device's and the sound server's hot-plug watcher, run only around
// bells; otherwise nothing of the sound wakes up.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "display/backends/sdl/sdl_window.h"
#include "display/backends/window/bell_wave.h"
#include "display/backends/window/window_settings.h"

namespace {

constexpr int bell_sample_rate = 48000;
// How long the device stays open after the last bell has been played.
constexpr auto bell_linger = std::chrono::seconds(2);
constexpr auto bell_check = std::chrono::milliseconds(100);

// Touched by the audio callback while the device is open and by the bell
// thread only while it is closed (closing joins SDL's audio thread).
bell_voice voice;
std::atomic<bool> voice_busy{false};  // a beep or its gap in progress, or bells waiting

struct bell_thread_state {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
};

bell_thread_state& bell_state() {
    static bell_thread_state state;
    return state;
}

uint32_t bells_rung() {
    return threads().bells.load(std::memory_order_acquire);
}

void fill_audio(void*, Uint8* stream, int length) {
    const uint32_t rung = bells_rung();
    fill_bell_samples(voice, rung, reinterpret_cast<int16_t*>(stream), length / 2,
                      bell_sample_rate);
    voice_busy.store(voice.position >= 0 || voice.bells_played != rung, std::memory_order_release);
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
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    voice_busy.store(true, std::memory_order_release);
    SDL_PauseAudioDevice(device, 0);
    return device;
}

// Plays the bells rung until none is left and none came for bell_linger.
void play_bells(std::unique_lock<std::mutex>& guard, bell_thread_state& state) {
    guard.unlock();
    // Without a sound card, or at the volume 0, the game is silent: the
    // bells are dropped and no device is opened.
    SDL_AudioDeviceID device = voice.volume == 0 ? 0 : with_quiet_stderr(open_audio_device);
    guard.lock();
    if (device == 0) {
        voice.bells_played = bells_rung();
        voice.position = -1;
        return;
    }
    auto idle_since = std::chrono::steady_clock::now();
    while (!state.stop) {
        state.wake.wait_for(guard, bell_check);
        const auto now = std::chrono::steady_clock::now();
        if (voice_busy.load(std::memory_order_acquire))
            idle_since = now;
        else if (now - idle_since >= bell_linger)
            break;
    }
    guard.unlock();
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    guard.lock();
}

void run_bell_thread() {
    bell_thread_state& state = bell_state();
    std::unique_lock<std::mutex> guard(state.lock);
    for (;;) {
        state.wake.wait(guard, [&] { return state.stop || bells_rung() != voice.bells_played; });
        if (state.stop)
            return;
        play_bells(guard, state);
    }
}

}  // namespace

void start_bell_player() {
    voice.volume = window_settings().bell_volume;
    bell_state().thread = std::thread(run_bell_thread);
}

void ring_bell_player() {
    bell_thread_state& state = bell_state();
    // Under the lock, so that the thread cannot miss the count it waits for.
    std::lock_guard<std::mutex> guard(state.lock);
    state.wake.notify_one();
}

void stop_bell_player() {
    bell_thread_state& state = bell_state();
    if (!state.thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.stop = true;
    }
    state.wake.notify_one();
    state.thread.join();
}
