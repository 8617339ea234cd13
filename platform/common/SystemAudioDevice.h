// What a backend supplies for openAudioDevice: its own output device, which may fail to open.
#pragma once

#include "platform/AudioDevice.h"

namespace platform {

class SystemAudioDevice : public AudioDevice {
public:
    // False when the system has no device to give; the object is then deleted unused.
    virtual bool open() = 0;
};

// One per backend: the system's default output, not opened yet.
SystemAudioDevice* newSystemAudioDevice();

}  // namespace platform
