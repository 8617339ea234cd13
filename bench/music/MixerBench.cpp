// mixVoices throughput: nanoseconds per voice per output frame, for 4, 8 and 32 voices on
// forward and ping-pong loops, in blocks of 1024 frames as the player mixes them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <vector>

#include "music/Internal.h"

namespace {

constexpr std::uint32_t sampleFrames = 16384;

// Owns one block of memory with the Sample built at its start. The voices point into it, so it
// must outlive the mixing.
struct BenchSample {
    explicit BenchSample(std::uint8_t loopType) {
        memory = static_cast<unsigned char*>(::operator new(xm::Sample::allocationSize(sampleFrames)));
        std::memset(memory, 0, xm::Sample::allocationSize(sampleFrames));
        sample = new (memory) xm::Sample{};
        sample->length = sampleFrames;
        sample->loopStart = 4096;
        sample->loopLength = sampleFrames - 4096;
        sample->loopType = loopType;
        std::int16_t* data = sample->data();
        // Spreads the values between -30000 and 29999, inside 16 bits: frame 1 gets -22081, frame
        // 8 wraps round to -26648.
        for (std::uint32_t i = 0; i < sampleFrames; ++i) data[i] = std::int16_t((i * 7919u) % 60000u - 30000);
        // The frame past the end repeats what the loop plays next: the last frame again where
        // ping-pong turns back, the loop's first frame where forward jumps.
        data[sampleFrames] = loopType == xm::LoopPingPong ? data[sampleFrames - 1] : data[4096];
    }
    ~BenchSample() { ::operator delete(memory); }
    unsigned char* memory;
    xm::Sample* sample;
};

void mixLoops(benchmark::State& state, std::uint8_t loopType) {
    const int voiceCount = int(state.range(0));
    BenchSample s(loopType);
    std::vector<xm::Voice> voices(static_cast<std::size_t>(voiceCount));
    for (int i = 0; i < voiceCount; ++i) {
        xm::Voice& v = voices[std::size_t(i)];
        v = xm::Voice{};
        v.sample = s.sample;
        // Steps from half to twice the sample rate, as notes spread over the keyboard.
        const std::uint64_t step = (std::uint64_t(1) << 31) + std::uint64_t(i) * 0x1357'9BDFull;
        // The step is 32.32 fixed point: voice 0 advances 0.5 frames per output frame, voice 7
        // about 1.03, which splits into a whole 1 and the fraction.
        v.stepWhole = std::uint32_t(step >> 32);
        v.stepFraction = std::uint32_t(step);
        // Staggered starts keep the voices from reading the same frames: voice 5 begins at 4985.
        v.position = std::uint32_t(i * 997) % sampleFrames;
        v.leftTarget = v.rightTarget = 40 + i % 60;
        v.currentLeft = v.currentRight = v.leftTarget * 128;
    }
    xm::song = xm::Song{};
    // Two voices to a channel, so the voice counts below are even.
    xm::song.channelCount = std::uint32_t(voiceCount / 2);
    xm::song.voices = voices.data();
    for (auto _ : state) {
        // Each iteration starts from silence; the clearing is timed along with the mixing.
        std::memset(xm::mixer.buffer, 0, sizeof xm::mixer.buffer);
        xm::mixVoices(0, xm::blockFrames);
        benchmark::DoNotOptimize(xm::mixer.buffer);
    }
    // Inverted, the rate becomes seconds per voice and frame: 8 voices over 1024 frames are 8192
    // units, so an iteration of 81.92 microseconds reads as 10 ns.
    state.counters["per_voice_frame"] =
        benchmark::Counter(double(voiceCount) * xm::blockFrames,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The song still points at the local voices, which end with this function.
    xm::song = xm::Song{};
}

void BM_MixForward(benchmark::State& state) { mixLoops(state, xm::LoopForward); }
void BM_MixPingPong(benchmark::State& state) { mixLoops(state, xm::LoopPingPong); }

BENCHMARK(BM_MixForward)->Arg(4)->Arg(8)->Arg(32);
BENCHMARK(BM_MixPingPong)->Arg(4)->Arg(8)->Arg(32);

}  // namespace

namespace {

// The conversion of one block's 2048 accumulators, as renderBlock does it.
void BM_ConvertBlock(benchmark::State& state) {
    // The largest product, 2047 * 104729 = 214380263, still fits an int.
    for (int i = 0; i < 2 * xm::blockFrames; ++i) xm::mixer.buffer[i] = (i * 104729) % 600000000 - 300000000;
    static std::int16_t samples[2 * xm::blockFrames];
    for (auto _ : state) {
        std::uint32_t sums[2] = {0, 0};
        xm::convertBlock(xm::mixer.buffer, samples, 32768, sums);
        benchmark::DoNotOptimize(samples);
        benchmark::DoNotOptimize(sums);
    }
    // Counted per stereo frame, that is per pair of accumulators.
    state.counters["per_frame"] = benchmark::Counter(xm::blockFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertBlock);

}  // namespace
