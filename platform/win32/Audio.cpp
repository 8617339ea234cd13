// The system's audio device: wave-out on the wave mapper, one header looping the whole buffer.
#include "platform/common/SystemAudioDevice.h"

#include "platform/win32/Win32.h"

#include <mmsystem.h>

#include <atomic>

namespace platform {

namespace {

constexpr DWORD sampleRate = 48000;
constexpr WORD bytesPerFrame = 4;

class WaveOutDevice final : public SystemAudioDevice {
public:
    bool open() override {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = sampleRate;
        format.nAvgBytesPerSec = sampleRate * bytesPerFrame;
        format.nBlockAlign = bytesPerFrame;
        format.wBitsPerSample = 16;
        format.cbSize = 0;
        // No callback: the player polls the position instead of waiting for returned buffers.
        return waveOutOpen(&device_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR;
    }

    ~WaveOutDevice() override {
        if (device_ == nullptr) return;
        reset();
        waveOutClose(device_);
    }

    bool startLoop(const void* buffer, std::uint32_t bytes) override {
        if (buffer == nullptr || bytes == 0 || bytes % bytesPerFrame != 0) return false;
        reset();
        header_ = WAVEHDR{};
        header_.lpData = static_cast<LPSTR>(const_cast<void*>(buffer));
        header_.dwBufferLength = bytes;
        // One header that is both the first and the last of the loop, played "forever".
        header_.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        header_.dwLoops = 4294967295u;
        if (waveOutPrepareHeader(device_, &header_, sizeof header_) != MMSYSERR_NOERROR) return false;
        prepared_ = true;
        return waveOutWrite(device_, &header_, sizeof header_) == MMSYSERR_NOERROR;
    }

    std::uint32_t playedBytes() override {
        // The device may answer in another format than asked; ask for bytes every time.
        MMTIME time{};
        time.wType = TIME_BYTES;
        if (waveOutGetPosition(device_, &time, sizeof time) != MMSYSERR_NOERROR) return 0;
        if (time.wType == TIME_BYTES) return time.u.cb;
        if (time.wType == TIME_SAMPLES) return time.u.sample * bytesPerFrame;
        return 0;
    }

    void reset() override {
        if (!prepared_) return;
        waveOutReset(device_);
        waveOutUnprepareHeader(device_, &header_, sizeof header_);
        prepared_ = false;
    }

private:
    HWAVEOUT device_ = nullptr;
    WAVEHDR header_{};
    bool prepared_ = false;
};

}  // namespace

SystemAudioDevice* newSystemAudioDevice() { return new WaveOutDevice; }

}  // namespace platform
