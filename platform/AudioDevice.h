// The smallest audio device the player needs: one buffer played in an endless loop.
#pragma once

#include <cstdint>

namespace platform {

// 48000 Hz, 16-bit signed, stereo, interleaved.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts playing `bytes` bytes at `buffer` from its start, over and over. The buffer stays
    // the caller's and may be rewritten while it plays.
    virtual bool startLoop(const void* buffer, std::uint32_t bytes) = 0;
    // Bytes played since startLoop, as a 32-bit counter that wraps.
    virtual std::uint32_t playedBytes() = 0;
    // Stops playing and lets go of the buffer.
    virtual void reset() = 0;
};

// The system's default output device, or null when none opens.
AudioDevice* openAudioDevice();
// A device that plays nothing but consumes the buffer in real time from the monotonic clock.
AudioDevice* openSilentAudioDevice();
void closeAudioDevice(AudioDevice* device);

}  // namespace platform
