// Short forward loops repeated at load time. A pass of the mixer ends at every loop end, and its
// set-up costs about what mixing a few dozen frames does; over the copies a pass is long. The
// copies hold exactly the loop's values, so the mixer hears the same samples.
#include "music/Internal.h"

namespace xm {

namespace {

void unroll(Sample& s) {
    if (s.loopType != LoopForward || s.loopLength == 0 || s.loopLength >= unrolledMinimum) return;
    const std::uint32_t copies = (unrolledMinimum + s.loopLength - 1) / s.loopLength;
    const std::uint32_t frames = copies * s.loopLength;
    auto* values = static_cast<std::int16_t*>(songAlloc((std::size_t(frames) + 1 + Sample::spareValues) * 2));
    if (values == nullptr) return;
    const std::int16_t* loop = s.data() + s.loopStart;
    for (std::uint32_t i = 0; i <= frames; ++i) values[i] = loop[i % s.loopLength];
    s.unrolled = values;
    s.unrolledFrames = frames;
}

}  // namespace

void unrollShortLoops() {
    for (std::uint32_t i = 0; i < song.instrumentCount; ++i)
        for (Sample* s : song.instruments[i].samples)
            if (s != nullptr) unroll(*s);
}

}  // namespace xm
