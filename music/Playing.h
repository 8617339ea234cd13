// What the playing player tells, and takes, besides the xm* calls: for zarvik-xm's play command
// and the tests that play a song in real time.
#pragma once

#include <cstdint>

namespace platform {
class AudioDevice;
}

namespace xm {

// True while a song plays or is paused; false when idle, also once a song ended by itself.
bool playerActive();
// The ring block the feed thread renders next, 0..15: the blocks before it are ready.
std::uint32_t nextRingBlock();
// Tests play through a device of their own; null restores the system's (or the silent) device.
void setAudioDeviceOpener(platform::AudioDevice* (*open)());
// True: songs started from now on get no feed thread, and the caller renders with xmPumpFeed (a
// host without threads). Stops what plays.
void feedByCaller(bool caller);

}  // namespace xm
