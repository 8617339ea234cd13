// Sample synthesis for the embedded song: every sound of the tune is computed here, none recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace song {

// One synthesised sample, ready for the module: values already quantised to the stored width.
struct SynthSample {
    std::string name;
    std::vector<std::int16_t> values;  // -128..127 when 8-bit, else -32768..32767
    bool is16Bit = false;
    std::uint32_t loopStart = 0;   // frames
    std::uint32_t loopLength = 0;  // frames; 0: no loop
    std::int8_t relativeNote = 0;  // semitones that put the sample's own rate on C-4
    std::int8_t finetune = 0;
};

// The rate that C-4 plays at with relative note 0; every sound is made at this rate times 2^k.
constexpr double baseRate = 8363.0;

// Pitched waveforms have 64 frames per cycle at twice the base rate, so C-4 sounds at about
// 261 Hz (relative note 12).
constexpr int cycleFrames = 64;

SynthSample makeKick();
SynthSample makeSnare();
SynthSample makeClosedHat();
SynthSample makeCymbal();  // looped noise: open hat (choked) and crash (rings out)
SynthSample makeBass();
SynthSample makeLead();
SynthSample makePad();
SynthSample makePluck();

}  // namespace song
