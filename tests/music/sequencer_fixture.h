// Tiny modules for the sequencer tests: written with the XM writer, loaded by the real loader,
// then stepped one tick at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/XmWriter.h"
#include "music/Internal.h"
#include "music/Offline.h"
#include "music/Xm.h"
#include "playing_checks.h"

namespace seqtest {

// The song loaded from a module description for the life of the object.
class LoadedSong {
public:
    explicit LoadedSong(const xmwriter::Module& module, bool stopAtEnd = false) : image_(xmwriter::write(module)) {
        loaded_ = xm::loadSong(image_.data(), std::uint32_t(image_.size()), XM_SOURCE_MEMORY).loads();
        xm::startRendering({.stopAtEnd = stopAtEnd});
    }
    ~LoadedSong() { xm::unloadSong(); }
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

// playcheck's checks, at a tick boundary, where a tick of no frames would never let a block fill.
inline std::string playingFault() {
    if (xm::song.framesLeftInTick == 0) return "a tick of no frames";
    return playcheck::playingFault();
}

}  // namespace seqtest
