// The system's audio device: SDL's default output playing the looping buffer from its callback.
#include "platform/common/SystemAudioDevice.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/LoadedSdl.h"
#include "platform/sdl/Video.h"

namespace platform {

namespace {

// Raised once the process is about to end without shutting down (DisplayLoss.cpp).
std::atomic<bool> silenced{false};

// alsa-lib reports each step of a failed search for a sound card on standard error (eight lines
// on a machine without one) through its error handler, and SDL then quietly tries the next
// driver or plays nothing. The lines stay out of the terminal unless the user chose SDL's audio
// drivers by name (ALSA among them, or not at all) or turned on alsa-lib's own debugging output.
constexpr const char* alsaLibrary = "libasound.so.2";

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

bool alsaMessagesAsked() {
    const char* drivers = std::getenv("SDL_AUDIODRIVER");
    return (drivers != nullptr && *drivers != '\0') || std::getenv("LIBASOUND_DEBUG") != nullptr;
}

void quietenAlsa() {
    if (alsaMessagesAsked()) return;
    // Loaded for good: SDL opens the same library later and alsa-lib keeps the handler.
    void* alsa = dlopen(alsaLibrary, RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    const auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(ignoreAlsaMessage);
}

constexpr int sampleRate = 48000;
constexpr int bytesPerFrame = 4;
constexpr int callbackFrames = 1024;

class SdlAudioDevice final : public SystemAudioDevice {
public:
    bool open() override {
        sdl_ = loadedSdl();
        if (sdl_ == nullptr) return false;
        // Audio brings up SDL's event loop, which would turn SIGINT and SIGTERM into quit events
        // that a program without a window never reads, so it could not be interrupted. When audio
        // comes first, leave the signals alone; a window opened before keeps its handlers.
        const bool eventsUp = sdl_->wasInit(SDL_INIT_EVENTS) != 0;
        static const bool alsaQuiet = (quietenAlsa(), true);
        (void)alsaQuiet;
        if (!eventsUp) sdl_->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        const int initialised = sdl_->initSubSystem(SDL_INIT_AUDIO);
        if (!eventsUp) sdl_->resetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
        if (initialised != 0) return false;
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = callbackFrames;
        wanted.callback = &SdlAudioDevice::callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        device_ = sdl_->openAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            sdl_->quitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    ~SdlAudioDevice() override {
        if (device_ == 0) return;
        sdl_->closeAudioDevice(device_);
        sdl_->quitSubSystem(SDL_INIT_AUDIO);
    }

    bool startLoop(const void* buffer, std::uint32_t bytes) override {
        if (buffer == nullptr || bytes == 0 || bytes % bytesPerFrame != 0) return false;
        sdl_->lockAudioDevice(device_);
        buffer_ = static_cast<const unsigned char*>(buffer);
        size_ = bytes;
        played_.store(0);
        sdl_->unlockAudioDevice(device_);
        sdl_->pauseAudioDevice(device_, 0);
        return true;
    }

    // A read-modify-write, not a load: the counter is how the blocks the caller rewrote before
    // asking reach the callback (release), and how the caller learns which ones the callback
    // has finished reading (acquire).
    std::uint32_t playedBytes() override { return played_.fetch_add(0, std::memory_order_acq_rel); }

    void reset() override {
        sdl_->pauseAudioDevice(device_, 1);
        sdl_->lockAudioDevice(device_);
        buffer_ = nullptr;
        size_ = 0;
        sdl_->unlockAudioDevice(device_);
    }

private:
    static void SDLCALL callback(void* self, Uint8* out, int length) {
        static_cast<SdlAudioDevice*>(self)->fill(out, static_cast<std::uint32_t>(length));
    }

    void fill(Uint8* out, std::uint32_t length) {
        if (buffer_ == nullptr || silenced.load(std::memory_order_relaxed)) {
            std::memset(out, 0, length);
            return;
        }
        std::uint32_t played = played_.load(std::memory_order_acquire);
        for (std::uint32_t done = 0; done < length;) {
            const std::uint32_t at = played % size_;
            std::uint32_t run = size_ - at;
            if (run > length - done) run = length - done;
            std::memcpy(out + done, buffer_ + at, run);
            done += run;
            played += run;
        }
        // An addition, not a store: a store would end the caller's release sequence, and the
        // blocks it rewrote would reach the next callback unordered.
        played_.fetch_add(length, std::memory_order_release);
    }

    const LoadedSdl* sdl_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    const unsigned char* buffer_ = nullptr;
    std::uint32_t size_ = 0;
    std::atomic<std::uint32_t> played_{0};
};

}  // namespace

SystemAudioDevice* newSystemAudioDevice() { return new SdlAudioDevice; }

void silenceAudio() { silenced.store(true); }

}  // namespace platform
