// The device that plays nothing: it consumes the looping buffer in real time, read from the
// platform's high-resolution counter, so a song still advances where no sound device opens.
#include <atomic>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"

namespace platform {

namespace {

constexpr std::int64_t sampleRate = 48000;
constexpr std::uint32_t bytesPerFrame = 4;

class SilentAudioDevice final : public AudioDevice {
public:
    bool startLoop(const void* buffer, std::uint32_t bytes) override {
        if (buffer == nullptr || bytes == 0) return false;
        frequency_ = counterFrequency();
        start_ = counterValue();
        running_.store(true);
        return true;
    }

    std::uint32_t playedBytes() override {
        if (!running_.load()) return 0;
        const std::int64_t ticks = counterValue() - start_;
        // Whole frames only, like a real device; split so that the product cannot overflow.
        const std::int64_t frames = ticks / frequency_ * sampleRate + ticks % frequency_ * sampleRate / frequency_;
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(frames) * bytesPerFrame);
    }

    void reset() override { running_.store(false); }

private:
    std::int64_t frequency_ = 1;
    std::int64_t start_ = 0;
    std::atomic<bool> running_{false};
};

}  // namespace

AudioDevice* openSilentAudioDevice() { return new SilentAudioDevice; }

}  // namespace platform
