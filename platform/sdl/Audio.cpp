// The system's audio device: SDL's default output playing the looping buffer from its callback.
#include "platform/common/SystemAudioDevice.h"

#include <SDL.h>

#include <atomic>

namespace platform {

namespace {

constexpr int sampleRate = 48000;
constexpr int bytesPerFrame = 4;
constexpr int callbackFrames = 1024;

class SdlAudioDevice final : public SystemAudioDevice {
public:
    bool open() override {
        // Audio brings up SDL's event loop, which would turn SIGINT and SIGTERM into quit events
        // that a program without a window never reads, so it could not be interrupted. When audio
        // comes first, leave the signals alone; a window opened before keeps its handlers.
        const bool eventsUp = SDL_WasInit(SDL_INIT_EVENTS) != 0;
        if (!eventsUp) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        const int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (!eventsUp) SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
        if (initialised != 0) return false;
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

    // A read-modify-write, not a load: the counter is how the blocks the caller rewrote before
    // asking reach the callback (release), and how the caller learns which ones the callback
    // has finished reading (acquire).
    std::uint32_t playedBytes() override { return played_.fetch_add(0, std::memory_order_acq_rel); }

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
        std::uint32_t played = played_.load(std::memory_order_acquire);
        for (std::uint32_t done = 0; done < length;) {
            const std::uint32_t at = played % size_;
            std::uint32_t run = size_ - at;
            if (run > length - done) run = length - done;
            SDL_memcpy(out + done, buffer_ + at, run);
            done += run;
            played += run;
        }
        // An addition, not a store: a store would end the caller's release sequence, and the
        // blocks it rewrote would reach the next callback unordered.
        played_.fetch_add(length, std::memory_order_release);
    }

    SDL_AudioDeviceID device_ = 0;
    const unsigned char* buffer_ = nullptr;
    std::uint32_t size_ = 0;
    std::atomic<std::uint32_t> played_{0};
};

}  // namespace

SystemAudioDevice* newSystemAudioDevice() { return new SdlAudioDevice; }

}  // namespace platform
