// A build without a sound system (the player alone, for another machine's tests): the system's
// device never opens, so callers take the silent one.
#include "platform/common/SystemAudioDevice.h"

namespace platform {

namespace {

class NoSystemDevice : public SystemAudioDevice {
public:
    bool open() override { return false; }
    bool startLoop(const void*, std::uint32_t) override { return false; }
    std::uint32_t playedBytes() override { return 0; }
    void reset() override {}
};

}  // namespace

SystemAudioDevice* newSystemAudioDevice() { return new NoSystemDevice; }

}  // namespace platform
