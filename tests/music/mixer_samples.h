// Samples and voices built in memory for the mixer and output tests, and a frame-by-frame model
// of resampling that shares nothing with the mixer's boundary arithmetic.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "music/Internal.h"
#include "music/MixerWide.h"

namespace xmtest {

// The mixing paths this processor has (and ZARVIK_SIMD leaves), widest first; the one-value
// loops always.
inline std::vector<xm::MixPath> mixPaths() {
    std::vector<xm::MixPath> paths;
    for (xm::MixPath p : {xm::MixPath::avx2, xm::MixPath::sse2, xm::MixPath::none}) {
        xm::capMixPath(p);
        if (xm::mixPathInUse() == p) paths.push_back(p);
    }
    xm::capMixPath(xm::MixPath::avx2);
    return paths;
}

// A Sample in an allocation of exactly its size, so that ASan sees any read past it.
class OwnedSample {
public:
    OwnedSample(const std::vector<std::int16_t>& values, std::uint8_t loopType, std::uint32_t loopStart,
                std::uint32_t loopLength) {
        const auto frames = std::uint32_t(values.size());
        bytes_ = xm::Sample::allocationSize(frames);
        memory_ = static_cast<unsigned char*>(::operator new(bytes_));
        std::memset(memory_, 0, bytes_);
        sample_ = new (memory_) xm::Sample{};
        sample_->length = frames;
        sample_->loopType = loopType;
        if (loopType == xm::LoopNone || loopLength == 0) {
            sample_->loopType = xm::LoopNone;
            sample_->loopStart = 0;
            sample_->loopLength = frames;
        } else {
            sample_->loopStart = loopStart;
            sample_->loopLength = loopLength;
        }
        std::int16_t* data = sample_->data();
        for (std::uint32_t i = 0; i < frames; ++i) data[i] = values[i];
        const std::uint32_t end = sample_->loopStart + sample_->loopLength;
        if (sample_->loopType == xm::LoopPingPong && end > 0) data[end] = data[end - 1];
        if (sample_->loopType == xm::LoopForward) data[end] = data[sample_->loopStart];
    }
    ~OwnedSample() { ::operator delete(memory_); }
    OwnedSample(const OwnedSample&) = delete;
    OwnedSample& operator=(const OwnedSample&) = delete;

    xm::Sample* get() const { return sample_; }

private:
    std::size_t bytes_;
    unsigned char* memory_;
    xm::Sample* sample_;
};

inline std::uint64_t stepOf(double framesPerOutputFrame) { return std::uint64_t(framesPerOutputFrame * 4294967296.0); }

inline void setStep(xm::Voice& v, std::uint64_t step) {
    v.stepWhole = std::uint32_t(step >> 32);
    v.stepFraction = std::uint32_t(step);
}

// A voice at a steady volume (no ramp starts: the current volumes equal the targets).
inline xm::Voice steadyVoice(const xm::Sample* sample, std::uint64_t step, int left, int right) {
    xm::Voice v{};
    v.sample = sample;
    setStep(v, step);
    v.leftTarget = left;
    v.rightTarget = right;
    v.currentLeft = left * 128;
    v.currentRight = right * 128;
    return v;
}

// One side's contribution of an interpolated value at a steady volume, as the accumulator holds it.
inline std::int32_t contribution(std::int64_t x, std::int32_t volume) {
    const std::int64_t t = x * volume;
    return std::int32_t(((t >> 6) + (t < 0 ? 1 : 0)) >> 1);
}

inline std::int64_t interpolate(const xm::Sample& s, std::uint64_t pos) {
    const std::int64_t s0 = s.data()[pos >> 32];
    const std::int64_t s1 = s.data()[(pos >> 32) + 1];
    return s0 * 64 + (((s1 - s0) * std::int64_t(std::uint32_t(pos) >> 1)) >> 25);
}

// Steps one output frame at a time, testing the loop ends after every frame.
struct ModelVoice {
    const xm::Sample* sample;
    std::int64_t pos;  // 32.32
    std::int64_t step;
    bool backward = false;

    // Interpolated value of the next frame, or false once the voice has stopped.
    bool next(std::int64_t& x) {
        if (!sample) return false;
        x = interpolate(*sample, std::uint64_t(pos));
        pos += backward ? -step : step;
        const std::int64_t s = std::int64_t(sample->loopStart) << 32;
        const std::int64_t e = std::int64_t(sample->loopStart + sample->loopLength) << 32;
        if (sample->loopType == xm::LoopForward) {
            while (pos >= e) pos -= e - s;
        } else if (sample->loopType == xm::LoopPingPong) {
            for (;;) {
                if (!backward && pos >= e) {
                    pos = 2 * e - pos;
                    backward = true;
                } else if (backward && pos <= s) {
                    pos = 2 * s - pos;
                    backward = false;
                } else {
                    break;
                }
            }
        } else if (pos >= e) {
            sample = nullptr;
        }
        return true;
    }
};

}  // namespace xmtest
