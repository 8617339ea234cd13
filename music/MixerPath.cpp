// Which vector path the mixer uses: the widest the processor has, within ZARVIK_SIMD and the
// cap tests set. The processor and the environment are read once; the choice is kept in the
// mixer's state, so that reading it costs one load per pass.
#include <cstdlib>
#include <cstring>

#include "music/MixerVectors.h"

#include "music/Internal.h"

namespace xm {

namespace {

MixPath detected() { return avx2Here() ? MixPath::avx2 : sse2Here() ? MixPath::sse2 : MixPath::none; }

// An unknown value caps nothing, so that a typo never slows the player down.
MixPath environmentCap() {
    const char* named = std::getenv("ZARVIK_SIMD");
    if (named && std::strcmp(named, "none") == 0) return MixPath::none;
    if (named && std::strcmp(named, "sse2") == 0) return MixPath::sse2;
    return MixPath::avx2;
}

MixPath narrower(MixPath a, MixPath b) { return int(a) < int(b) ? a : b; }

}  // namespace

MixPath widestMixPath() {
    static const MixPath widest = detected();
    return widest;
}

MixPath allowedMixPath() {
    static const MixPath allowed = narrower(widestMixPath(), environmentCap());
    return allowed;
}

MixPath mixPathInUse() { return mixer.path; }
void capMixPath(MixPath widest) { mixer.path = narrower(allowedMixPath(), widest); }

const char* mixPathName(MixPath path) {
    switch (path) {
        case MixPath::avx2: return "avx2";
        case MixPath::sse2: return fourLanePathName();
        case MixPath::none: break;
    }
    return "none";
}

bool wideFramesAvailable() { return mixer.path != MixPath::none; }
void allowWideFrames(bool allowed) { capMixPath(allowed ? MixPath::avx2 : MixPath::none); }

int mixWideFrames(WideFrames& w, std::int32_t* out, int frames) {
    switch (mixer.path) {
        case MixPath::avx2: return mixFramesAvx2(w, out, frames);
        case MixPath::sse2: return mixFramesSse2(w, out, frames);
        case MixPath::none: break;
    }
    return 0;
}

// The headroom steps are rare (more than about eight loud voices); only the widest path has its
// own form, the others use the plain loops.
bool spillWide(std::int32_t* mix, std::int64_t* totals, int values, bool first) {
    if (mixer.path != MixPath::avx2) return false;
    spillAvx2(mix, totals, values, first);
    return true;
}

bool settleWide(std::int32_t* mix, const std::int64_t* totals, int values) {
    if (mixer.path != MixPath::avx2) return false;
    settleAvx2(mix, totals, values);
    return true;
}

bool convertWideBlock(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]) {
    switch (mixer.path) {
        case MixPath::avx2: return convertBlockAvx2(mix, out, masterVolume, sums);
        case MixPath::sse2: return convertBlockSse2(mix, out, masterVolume, sums);
        case MixPath::none: break;
    }
    return false;
}

}  // namespace xm
