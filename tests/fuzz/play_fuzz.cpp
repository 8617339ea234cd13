// Fuzzes playback: whatever loads is rendered block by block through the sequencer, the effects,
// the envelopes and the mixer, and the playing state must stay within what the mixer relies on.
#include <cstdio>
#include <cstdlib>

#include <string>

#include "music/Internal.h"
#include "music/MixerWide.h"
#include "music/Offline.h"
#include "music/Xm.h"
#include "tests/music/playing_checks.h"

namespace {

// About four seconds of song: many rows at the usual speeds, and still fast under the sanitizers.
// A header may ask for a tick of one frame, so the ticks are bounded as well (checked per block).
constexpr int maxBlocks = 192;
constexpr int maxTicks = 1536;
int ticks;
void countTick(int) { ++ticks; }

// Bytes 38 to 41 of a module (the start of the tracker name) are never read by the loader; they
// choose how the player is set up, so that every module in the corpus is a valid input as it is:
// bit 0 of the first sets stopAtEnd and bit 1 keeps the mixer to its one-frame loops (else the
// wide ones run where the processor has them), the second sets the master volume, and unless the third is 0 the
// order is set to the fourth (as xmSetOrder does) before the block it numbers.
constexpr std::size_t stopAtEndByte = 38;
constexpr std::size_t masterVolumeByte = 39;
constexpr std::size_t orderBlockByte = 40;
constexpr std::size_t orderByte = 41;

bool isSongSample(const xm::Sample* s) {
    if (s == &xm::emptySample) return true;
    for (int i = 0; i < xm::song.instrumentCount; ++i)
        for (const xm::Sample* own : xm::song.instruments[i].samples)
            if (own == s) return true;
    return false;
}

// playcheck's checks, and no voice playing a sample the song does not own.
std::string playingFault() {
    for (std::uint32_t v = 0; v < 2 * xm::song.channelCount; ++v) {
        const xm::Sample* sample = xm::song.voices[v].sample;
        if (sample && !isSongSample(sample))
            return "voice " + std::to_string(v) + " plays a sample that is not the song's";
    }
    return playcheck::playingFault();
}

void fail(const char* what, int block) {
    std::fprintf(stderr, "after block %d: %s\n", block, what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Low enough that inputs naming huge samples and patterns stay quick.
    xm::setSongHeapLimit(std::size_t(64) << 20);
    if (xm::loadSong(data, static_cast<std::uint32_t>(size), XM_SOURCE_MEMORY)) {
        const std::uint8_t controls = size > stopAtEndByte ? data[stopAtEndByte] : 0;
        const std::uint32_t level = size > masterVolumeByte ? data[masterVolumeByte] : 255;
        const int orderBlock = size > orderBlockByte ? data[orderBlockByte] : 0;
        const std::uint8_t order = size > orderByte ? data[orderByte] : 0;
        xm::startRendering({.stopAtEnd = (controls & 1) != 0, .tickHook = countTick});
        xm::capMixPath((controls & 2) ? xm::MixPath::none : (controls & 4) ? xm::MixPath::sse2 : xm::MixPath::avx2);
        xm::player.masterVolume = level * 129 < 32768 ? level * 129 : 32768;
        ticks = 0;
        for (int block = 0; block < maxBlocks && ticks < maxTicks; ++block) {
            if (orderBlock != 0 && block == orderBlock) xm::requestOrder(order);
            if (xm::renderNextBlock().frames == 0) break;
            const std::string fault = playingFault();
            if (!fault.empty()) fail(fault.c_str(), block);
        }
    }

    xm::unloadSong();
    return 0;
}
