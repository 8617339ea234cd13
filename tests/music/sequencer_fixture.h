// Tiny modules for the sequencer tests: written with the XM writer, loaded by the real loader,
// then stepped one tick at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "music/Internal.h"
#include "music/Xm.h"
#include "tools/xmwriter/XmWriter.h"

namespace seqtest {

// The song loaded from a module description for the life of the object.
class LoadedSong {
public:
    explicit LoadedSong(const xmwriter::Module& module, bool stopAtEnd = false) : image_(xmwriter::write(module)) {
        xm::createSongHeap();
        xm::selectSource(image_.data(), std::uint32_t(image_.size()), XM_SOURCE_MEMORY);
        loaded_ = xm::loadModule();
        xm::closeSource();
        xm::player.stopAtEnd = stopAtEnd ? 1 : 0;
    }
    ~LoadedSong() {
        xm::destroySongHeap();
        xm::song = xm::Song{};
        xm::player.stopAtEnd = 0;
    }
    LoadedSong(const LoadedSong&) = delete;
    LoadedSong& operator=(const LoadedSong&) = delete;

    bool loaded() const { return loaded_; }

private:
    std::vector<std::uint8_t> image_;
    bool loaded_ = false;
};

inline xm::Channel& channel(int c = 0) { return xm::song.channels[c]; }

// One channel, one 64-row pattern, one instrument whose one sample is a looped 8-bit wave of
// 32 frames at volume 64, panning 128: the base the tests change.
inline xmwriter::Module oneChannel(int rows = 64) {
    xmwriter::Module m;
    m.channels = 1;
    m.tempo = 6;
    m.bpm = 125;
    m.orders = {0};
    m.addPattern(rows);
    xmwriter::Instrument& ins = m.addInstrument();
    std::vector<std::int16_t> wave(32);
    for (int i = 0; i < 32; ++i) wave[i] = std::int16_t(i < 16 ? 100 : -100);
    xmwriter::Sample& s = ins.addSample(wave);
    s.loopType = xmwriter::LoopForward;
    s.loopStart = 0;
    s.loopLength = 32;
    return m;
}

inline xmwriter::Cell cell(std::uint8_t note, std::uint8_t instrument = 0, std::uint8_t volume = 0,
                           std::uint8_t effect = 0, std::uint8_t parameter = 0) {
    return {note, instrument, volume, effect, parameter};
}

// Empty while the song state keeps to what the mixer relies on; else what is wrong.
inline std::string playingFault() {
    const xm::Song& s = xm::song;
    if (s.songPosition >= s.songLength) return "song position " + std::to_string(s.songPosition);
    const std::uint8_t number = s.orders[s.songPosition];
    const std::uint32_t rows = number < s.patternCount && s.patterns[number].rows ? s.patterns[number].rows : 1;
    if (s.row >= rows) return "row " + std::to_string(s.row);
    if (s.framesLeftInTick == 0) return "a tick of no frames";
    for (std::uint32_t c = 0; c < s.channelCount; ++c) {
        const xm::Channel& ch = s.channels[c];
        if (ch.voice != &s.voices[2 * c] && ch.voice != &s.voices[2 * c + 1]) return "voice of another channel";
        for (int k = 0; k < 2; ++k) {
            const xm::Voice& v = s.voices[2 * c + k];
            if (!v.sample) continue;  // skipped by the mixer
            const std::string at = " of voice " + std::to_string(2 * c + k);
            const std::uint64_t step = (std::uint64_t(v.stepWhole) << 32) | v.stepFraction;
            if (step == 0 || step >= (std::uint64_t(32) << 32)) return "step" + at;
            if (v.volume < 0 || v.volume > 127) return "volume" + at;
            if (v.panning < 0 || v.panning > 255) return "panning" + at;
            if (v.leftTarget < 0 || v.leftTarget > 127 || v.rightTarget < 0 || v.rightTarget > 127) return "target" + at;
        }
    }
    return {};
}

}  // namespace seqtest
