// An audio device whose play position the test moves by hand: the feed thread renders only as
// far as `played` lets it, so a test decides when each block has been heard.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/AudioDevice.h"

namespace testsupport {

class HandDevice final : public platform::AudioDevice {
public:
    static inline std::atomic<std::uint32_t> played{0};  // bytes the device has played
    static inline std::atomic<int> open{0};              // devices not yet closed
    static inline std::atomic<bool> refuse{false};       // startLoop fails, as a device that did not open

    HandDevice() { ++open; }
    ~HandDevice() override { --open; }
    bool startLoop(const void* buffer, std::uint32_t bytes) override {
        return !refuse && buffer != nullptr && bytes == 65536;
    }
    std::uint32_t playedBytes() override { return played.load(); }
    void reset() override {}

    // For xm::setAudioDeviceOpener.
    static platform::AudioDevice* openOne() { return new HandDevice; }
};

}  // namespace testsupport
