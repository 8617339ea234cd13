// Looping-buffer audio devices: SDL's default output, and a silent one that keeps real time.
#include "platform/AudioDevice.h"

#include <SDL.h>

#include <atomic>
#include <chrono>

namespace platform {

namespace {

constexpr int sampleRate = 48000;
constexpr int bytesPerFrame = 4;
constexpr int callbackFrames = 1024;

class SdlAudioDevice final : public AudioDevice {
public:
    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = callbackFrames;
        wanted.callback = &SdlAudioDevice::callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    ~SdlAudioDevice() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool startLoop(const void* buffer, std::uint32_t bytes) override {
        if (buffer == nullptr || bytes == 0 || bytes % bytesPerFrame != 0) return false;
        SDL_LockAudioDevice(device_);
        buffer_ = static_cast<const unsigned char*>(buffer);
        size_ = bytes;
        played_.store(0);
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    std::uint32_t playedBytes() override { return played_.load(std::memory_order_acquire); }

    void reset() override {
        SDL_PauseAudioDevice(device_, 1);
        SDL_LockAudioDevice(device_);
        buffer_ = nullptr;
        size_ = 0;
        SDL_UnlockAudioDevice(device_);
    }

private:
    static void SDLCALL callback(void* self, Uint8* out, int length) {
        static_cast<SdlAudioDevice*>(self)->fill(out, static_cast<std::uint32_t>(length));
    }

    void fill(Uint8* out, std::uint32_t length) {
        if (buffer_ == nullptr) {
            SDL_memset(out, 0, length);
            return;
        }
        std::uint32_t played = played_.load(std::memory_order_relaxed);
        for (std::uint32_t done = 0; done < length;) {
            const std::uint32_t at = played % size_;
            std::uint32_t run = size_ - at;
            if (run > length - done) run = length - done;
            SDL_memcpy(out + done, buffer_ + at, run);
            done += run;
            played += run;
        }
        played_.store(played, std::memory_order_release);
    }

    SDL_AudioDeviceID device_ = 0;
    const unsigned char* buffer_ = nullptr;
    std::uint32_t size_ = 0;
    std::atomic<std::uint32_t> played_{0};
};

class SilentAudioDevice final : public AudioDevice {
public:
    bool startLoop(const void* buffer, std::uint32_t bytes) override {
        if (buffer == nullptr || bytes == 0) return false;
        start_ = Clock::now();
        running_.store(true);
        return true;
    }

    std::uint32_t playedBytes() override {
        if (!running_.load()) return 0;
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
        // Whole frames only, like a real device. Seconds and the rest apart: nanoseconds times the
        // rate would overflow 64 bits after 106 hours and make the position jump.
        const std::uint64_t ns = static_cast<std::uint64_t>(elapsed);
        const std::uint64_t frames = ns / 1000000000u * sampleRate + ns % 1000000000u * sampleRate / 1000000000u;
        return static_cast<std::uint32_t>(frames * bytesPerFrame);
    }

    void reset() override { running_.store(false); }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_{};
    std::atomic<bool> running_{false};
};

}  // namespace

AudioDevice* openAudioDevice() {
    auto* device = new SdlAudioDevice;
    if (!device->open()) {
        delete device;
        return nullptr;
    }
    return device;
}

AudioDevice* openSilentAudioDevice() { return new SilentAudioDevice; }

void closeAudioDevice(AudioDevice* device) { delete device; }

}  // namespace platform
