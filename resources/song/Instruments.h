// The song's instruments: which synthesised sample each plays and how its envelopes shape it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Synth.h"

namespace song {

struct EnvelopePlan {
    struct Point {
        std::uint16_t tick;
        std::uint16_t value;  // 0..64; panning: 32 is the centre
    };
    std::vector<Point> points;  // empty: off
    int sustain = -1;           // point index; -1: none
    int loopStart = -1;         // point indices; -1: no loop
    int loopEnd = -1;
};

struct InstrumentPlan {
    const char* name;
    SynthSample (*make)();
    std::uint8_t volume;   // 0..64, the sample's default
    std::uint8_t panning;  // 0..255, the sample's default
    EnvelopePlan volumeEnvelope;
    EnvelopePlan panningEnvelope;
    std::uint16_t fadeout;  // per tick after key off, of 32768
    std::uint8_t vibratoType;
    std::uint8_t vibratoSweep;  // ticks to full depth
    std::uint8_t vibratoDepth;  // 1/64 semitone
    std::uint8_t vibratoRate;   // 1/256 cycle per tick
};

// In the order of the instrument numbers of Score.h.
std::span<const InstrumentPlan> instrumentPlans();

}  // namespace song
