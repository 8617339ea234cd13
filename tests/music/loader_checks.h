// Shared by the loader tests and the loader fuzzer: loading an image, the facts every loaded song
// must satisfy whatever the input, and a digest of everything loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "music/Internal.h"
#include "music/Offline.h"
#include "music/Xm.h"

namespace loadertest {

// The image loaded as a memory source. The heap stays, also after a failure, until the next
// load or releaseSong.
inline bool loadImage(const std::uint8_t* data, std::size_t size) {
    return xm::loadSong(data, static_cast<std::uint32_t>(size), XM_SOURCE_MEMORY).loads();
}
inline bool loadImage(const std::vector<std::uint8_t>& image) { return loadImage(image.data(), image.size()); }

inline bool loadPath(const std::string& path) { return xm::loadSong(path.c_str(), 0, XM_SOURCE_FILE).loads(); }

inline void releaseSong() { xm::unloadSong(); }

inline unsigned readSink;  // keeps the reads below from being optimised away

// Empty when the loaded song is sound; else what is wrong. Reads every byte the player may
// read, so that the sanitizers see any loaded pointer that is off.
inline std::string songFault() {
    using namespace xm;
    const Song& s = song;
    if (s.channelCount < 1 || s.channelCount > 64) return "channel count";
    if (s.songLength < 1 || s.songLength > 256) return "song length";
    if (s.patterns == nullptr || s.channels == nullptr || s.voices == nullptr) return "missing block";
    if (s.instrumentCount > 0 && s.instruments == nullptr) return "missing instruments";
    for (int i = 0; i < s.songLength; ++i)
        if (s.orders[i] >= s.patternCount) return "order beyond the pattern slots";
    for (std::uint32_t c = 0; c < s.channelCount; ++c) {
        if (s.channels[c].voice != &s.voices[2 * c]) return "current voice";
        if (s.voices[2 * c].stepWhole != 1 || s.voices[2 * c].stepFraction != 0) return "first voice step";
        if (s.voices[2 * c + 1].stepWhole != 0 || s.voices[2 * c + 1].sample != nullptr) return "second voice";
    }
    unsigned sink = 0;
    for (int p = 0; p < s.patternCount; ++p) {
        const Pattern& pattern = s.patterns[p];
        if (pattern.cells == nullptr) continue;
        if (pattern.rows < 1 || pattern.rows > 256) return "rows of a pattern with cells";
        for (std::size_t i = 0; i < std::size_t(pattern.rows) * s.channelCount; ++i) {
            const Cell& cell = pattern.cells[i];
            if (cell.instrument > s.instrumentCount) return "instrument number beyond the instruments";
            sink += cell.note + cell.volume + cell.effect + cell.parameter;
        }
    }
    for (int i = 0; i < s.instrumentCount; ++i) {
        const Instrument& ins = s.instruments[i];
        if (ins.volumePoints < 2 && ins.volumeType != 0) return "volume envelope of fewer than 2 points is on";
        if (ins.panningPoints < 2 && ins.panningType != 0) return "panning envelope of fewer than 2 points is on";
        bool ended = false;
        for (const Sample* sample : ins.samples) {
            if (sample == nullptr) {
                ended = true;
                continue;
            }
            if (ended) return "sample after an empty slot";
            if (sample->length >= (1u << 22)) return "sample length";
            if (std::uint64_t(sample->loopStart) + sample->loopLength > sample->length) return "loop beyond the length";
            if (sample->loopType == LoopNone && (sample->loopStart != 0 || sample->loopLength != sample->length))
                return "unlooped sample with a loop";
            if (sample->loopType != LoopNone && sample->loopLength == 0) return "loop of length 0";
            const std::int16_t* data = sample->data();
            for (std::uint32_t k = 0; k < sample->length + Sample::spareValues; ++k) sink += data[k];
        }
    }
    readSink = sink;
    return {};
}

// FNV-1a over everything loaded, pointers excepted.
inline std::uint64_t songDigest() {
    using namespace xm;
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    auto value = [&mix](auto v) { mix(&v, sizeof v); };
    const Song& s = song;
    value(s.channelCount), value(s.songLength), value(s.restartPosition), value(s.patternCount);
    value(s.instrumentCount), value(s.flags), value(s.defaultTempo), value(s.defaultBpm);
    mix(s.orders, sizeof s.orders);
    value(s.samplesPerTick), value(s.globalVolume), value(s.speed);
    mix(player.songTitle, sizeof player.songTitle);
    if (s.patterns == nullptr) return h;
    for (int p = 0; p < s.patternCount; ++p) {
        const Pattern& pattern = s.patterns[p];
        value(pattern.rows), value(pattern.packedSize), value(pattern.cells != nullptr);
        if (pattern.cells != nullptr) mix(pattern.cells, sizeof(Cell) * pattern.rows * s.channelCount);
    }
    for (int i = 0; i < s.instrumentCount; ++i) {
        const Instrument& ins = s.instruments[i];
        mix(ins.keymap, instrumentFileBytes);
        for (const Sample* sample : ins.samples) {
            value(sample != nullptr);
            if (sample == nullptr) continue;
            // The header up to the copies' address, which differs from load to load; their values.
            mix(sample, offsetof(Sample, unrolled));
            value(sample->unrolledFrames);
            if (sample->unrolled != nullptr) mix(sample->unrolled, sizeof(std::int16_t) * (sample->unrolledFrames + 1));
            mix(sample->data(), sizeof(std::int16_t) * (sample->length + 1));
        }
    }
    return h;
}

}  // namespace loadertest
