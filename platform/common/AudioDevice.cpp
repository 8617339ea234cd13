// Opening and closing audio devices, the same for every backend and the silent device.
#include "platform/common/SystemAudioDevice.h"

namespace platform {

AudioDevice* openAudioDevice() {
    SystemAudioDevice* device = newSystemAudioDevice();
    if (device->open()) return device;
    delete device;
    return nullptr;
}

void closeAudioDevice(AudioDevice* device) { delete device; }

}  // namespace platform
