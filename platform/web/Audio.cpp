// The system's audio device in a page: a WebAudio ScriptProcessor node at 48 kHz that copies the
// looping buffer out of the wasm heap and counts the bytes it played. The node runs on the page's
// own thread, between frames, so the counter needs no atomics. Where there is no AudioContext (node,
// a browser without WebAudio) the device does not open and the caller takes the silent one.
#include "platform/common/SystemAudioDevice.h"

#include <emscripten.h>

namespace platform {

namespace {

constexpr int sampleRate = 48000;
constexpr int bytesPerFrame = 4;
constexpr int callbackFrames = 1024;

// The loop's state as the node reads it: buffer, size and played bytes, 32-bit words in the heap.
struct Shared {
    const void* buffer = nullptr;
    std::uint32_t size = 0;
    std::uint32_t played = 0;
};

// clang-format off
EM_JS(int, zarvikWebAudioOpen, (void* shared, int rate, int frames), {
    var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return 0;
    var context;
    try { context = new Context({sampleRate: rate}); } catch (e) { return 0; }
    var node = context.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function(event) {
        var left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
        var words = shared >> 2, buffer = HEAPU32[words], size = HEAPU32[words + 1];
        var n = left.length;
        if (buffer == 0 || size == 0) { left.fill(0); right.fill(0); return; }
        var played = HEAPU32[words + 2], samples = HEAP16, at = (played % size) >> 1, end = size >> 1;
        var base = buffer >> 1;
        for (var i = 0; i < n; ++i) {
            left[i] = samples[base + at] / 32768; right[i] = samples[base + at + 1] / 32768;
            at += 2; if (at >= end) at = 0;
        }
        HEAPU32[words + 2] = (played + n * 4) >>> 0;
    };
    node.connect(context.destination);
    Module.zarvikAudio = {context: context, node: node};
    // A page may start sound only after a gesture; the page's start-up buttons give it.
    Module.zarvikResumeAudio = function() { return context.resume(); };
    return 1;
});
EM_JS(void, zarvikWebAudioClose, (), {
    if (!Module.zarvikAudio) return;
    Module.zarvikAudio.node.disconnect();
    Module.zarvikAudio.context.close();
    Module.zarvikAudio = null;
});
EM_JS(int, zarvikWebAudioRunning, (), {
    return Module.zarvikAudio && Module.zarvikAudio.context.state == "running" ? 1 : 0;
});
// clang-format on

class WebAudioDevice final : public SystemAudioDevice {
public:
    bool open() override { return opened_ = zarvikWebAudioOpen(&shared_, sampleRate, callbackFrames) != 0; }

    ~WebAudioDevice() override {
        if (opened_) zarvikWebAudioClose();
    }

    bool startLoop(const void* buffer, std::uint32_t bytes) override {
        if (buffer == nullptr || bytes == 0 || bytes % bytesPerFrame != 0) return false;
        shared_.played = 0;
        lastNow_ = emscripten_get_now();
        leftover_ = 0;
        shared_.size = bytes;
        shared_.buffer = buffer;
        return true;
    }

    // Until the page allows sound the context stands still; the loop is then consumed in real
    // time from the clock, as the silent device does, so the song keeps its time.
    std::uint32_t playedBytes() override {
        const double now = emscripten_get_now();
        if (shared_.buffer != nullptr && zarvikWebAudioRunning() == 0) {
            const double frames = (now - lastNow_) * sampleRate / 1000.0 + leftover_;
            const auto whole = std::uint32_t(frames);
            leftover_ = frames - whole;
            shared_.played += whole * bytesPerFrame;
        }
        lastNow_ = now;
        return shared_.played;
    }

    void reset() override {
        shared_.buffer = nullptr;
        shared_.size = 0;
    }

private:
    Shared shared_;
    double lastNow_ = 0;
    double leftover_ = 0;
    bool opened_ = false;
};

static_assert(sizeof(void*) == 4, "the node reads the loop's state as 32-bit words");

}  // namespace

SystemAudioDevice* newSystemAudioDevice() { return new WebAudioDevice; }

}  // namespace platform
