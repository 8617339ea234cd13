// What the mixer relies on of the playing state: checked by the sequencer tests after a tick and
// by the playback fuzzer after a block.
#pragma once

#include <cstdint>
#include <string>

#include "music/Internal.h"

namespace playcheck {

// Empty while the song state keeps to the promises the sequencer and updateVoice make; else what broke.
inline std::string playingFault() {
    const xm::Song& s = xm::song;
    if (s.songPosition >= s.songLength) return "song position " + std::to_string(s.songPosition);
    if (s.framesLeftInTick > 120000) return "a tick longer than the slowest tempo";
    // The sequencer plays a pattern of 0 rows as one row and a missing one as 64.
    const std::uint8_t number = s.orders[s.songPosition];
    const std::uint32_t rows = number >= s.patternCount ? 64 : s.patterns[number].rows ? s.patterns[number].rows : 1;
    if (s.row >= rows) return "row " + std::to_string(s.row);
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
            if (v.leftTarget < 0 || v.leftTarget > 127 || v.rightTarget < 0 || v.rightTarget > 127)
                return "target" + at;
            if (v.rampFramesLeft > 128) return "a ramp longer than 128 frames" + at;
        }
    }
    return {};
}

}  // namespace playcheck
