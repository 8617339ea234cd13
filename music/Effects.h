// What the sequencer and its effect handlers share: the per-cell context, the wave and step
// helpers, and saturating arithmetic for the values the effects leave unclamped.
#pragma once

#include <atomic>
#include <cstdint>

#include "Internal.h"

namespace xm {

// Volumes, periods and pannings are stored unclamped, but a module can slide them for hours;
// they saturate here instead of overflowing.
inline std::int32_t saturate(std::int64_t v) {
    constexpr std::int64_t limit = 0x7FFFFFFF;
    return std::int32_t(v > limit ? limit : v < -limit ? -limit : v);
}

// One channel's cell as a row or tick handler sees it.
struct EffectContext {
    Channel& channel;
    const Cell& cell;
    const Instrument* instrument;  // null when the channel's instrument does not exist
    const Sample& sample;          // the one its note selects (emptySample when none)
    // Period, volume and panning from before the row's cell was applied (note delay restores them).
    std::int32_t keptPeriod;
    std::int32_t keptVolume;
    std::int32_t keptPanning;
};

void rowEffect(EffectContext& context);
void tickEffect(EffectContext& context);
void volumeColumnRow(EffectContext& context);
void volumeColumnTick(EffectContext& context);

// Periods.cpp
std::int32_t linearPeriod(int realNote, const Sample& sample);
std::int32_t notePeriod(int realNote, const Sample& sample);  // linear or Amiga, by the song's flag
// Vibrato and tremolo value for the waveform number's low two bits, advancing the position (0..63).
int waveValue(std::uint8_t& position, std::uint8_t speed, int depth, int waveform);

// Sequencer.cpp: what an instrument's row start and a delayed note both reset (fadeout,
// envelopes, auto-vibrato, key off, the wave positions).
void resetNoteStart(Channel& channel);

// Effects.cpp
void vibrato(Channel& channel);
void tonePortamentoStep(Channel& channel);
void tremorStep(Channel& channel);

// Envelope.cpp: effect L, the volume envelope moved to a tick.
void setEnvelopePosition(Channel& channel, const Instrument& instrument, int tick);

// Sequencer.cpp: the position and row requests, which xmSetOrder writes from another thread.
inline std::atomic_ref<std::int32_t> nextRowRequest() { return std::atomic_ref<std::int32_t>(song.nextRow); }
inline std::atomic_ref<std::int32_t> nextPositionRequest() {
    return std::atomic_ref<std::int32_t>(song.nextSongPosition);
}

}  // namespace xm
