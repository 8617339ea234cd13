// Carries a channel's state over into its mixer voice once per tick: auto-vibrato, the switch
// to the other voice on a note start, the final volume and panning, and the resampling step.
#include <cmath>
#include <functional>

#include "music/Effects.h"

namespace xm {

namespace {

// round(64 x sin(i x pi / 128)), i = 0..64
constexpr std::int8_t quarterSine[65] = {0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 16, 17, 19, 20, 22, 23, 24,
                                         26, 27, 29, 30, 32, 33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46,
                                         47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 56, 57, 58, 59, 59, 60, 60,
                                         61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64, 64};

// The mixer's boundary division needs a step below 32 frames per output frame (32 x 48000 Hz)
// and not vanishingly small: frequencies are held to 40 Hz .. 1,535,999 Hz.
constexpr std::int64_t lowestFrequency = 40;
constexpr std::int64_t highestFrequency = 32 * 48000 - 1;

int autoVibratoWave(int type, int p) {
    switch (type) {
        case 0: {
            int i = p & 127;
            if (i > 64) i = 128 - i;
            return p >= 128 ? -quarterSine[i] : quarterSine[i];
        }
        case 1: return p < 128 ? 64 : -64;
        case 2: return (128 - ((p - 128) & 255)) >> 1;   // ramp down
        default: return (128 - ((128 - p) & 255)) >> 1;  // ramp up
    }
}

void autoVibrato(Channel& c, const Instrument* ins) {
    const int type = ins ? ins->vibratoType : 0;
    const int sweep = ins ? ins->vibratoSweep : 0;
    const int depth = ins ? ins->vibratoDepth : 0;
    const int rate = ins ? ins->vibratoRate : 0;
    const int p = c.autoVibratoPosition & 255;
    std::int64_t d = std::int64_t(depth) * autoVibratoWave(type, p);
    if (sweep != 0) d = d * c.autoVibratoSweep / sweep;
    // The same offset in both modes, on purpose: with Amiga periods it adds to the period and so
    // bends the pitch the other way than with linear frequencies (see frequencyOf).
    c.periodOffset = saturate(std::int64_t(c.periodOffset) + (d >> 6));
    c.autoVibratoSweep = c.autoVibratoSweep + 1 < sweep ? c.autoVibratoSweep + 1 : sweep;
    c.autoVibratoPosition = (p + rate) & 255;
    c.flags |= ChangePeriod;
}

// The channel's second voice: channel c owns voices 2c and 2c + 1. Null when the voice is not
// one of the song's (a channel set up by hand).
Voice* otherVoice(const Voice* voice) {
    const Voice* first = song.voices;
    const Voice* end = first + std::size_t(song.channelCount) * 2;
    if (!first || std::less<const Voice*>()(voice, first) || !std::less<const Voice*>()(voice, end)) return nullptr;
    return song.voices + ((voice - first) ^ 1);
}

void startNote(Channel& c, const Sample& sample) {
    Voice* v = c.voice;
    if (v->sample) {
        if (Voice* next = otherVoice(v)) {
            next->volume = v->volume;
            next->panning = v->panning;
            next->startOffset = v->startOffset;
            next->rightTarget = v->rightTarget;
            next->leftTarget = v->leftTarget;
            next->stepWhole = v->stepWhole;
            next->stepFraction = v->stepFraction;
            // The old voice fades out from where it is and plays on silently.
            v->volume = 0;
            v->rightTarget = 0;
            v->leftTarget = 0;
            c.voice = next;
            v = next;
        }
    }
    v->sample = &sample;
    v->position = std::uint32_t(v->startOffset);
    v->startOffset = 0;
    v->positionFraction = 0;
    v->currentRight = 0;
    v->currentLeft = 0;
    v->rampFramesLeft = 0;
    v->direction = 0;
}

void setTargets(Voice& v) {
    v.rightTarget = v.volume * v.panning / 255;
    v.leftTarget = v.volume * (255 - v.panning) / 255;
}

std::int64_t clampTo(std::int64_t v, std::int64_t low, std::int64_t high) {
    return v < low ? low : v > high ? high : v;
}

void setVolume(Channel& c, Voice& v) {
    // The factors are limited only so that the product fits; the clamp of a does the rest.
    constexpr std::int64_t factorLimit = std::int64_t(1) << 24;
    const std::int64_t volume = clampTo(std::int64_t(c.volume) + c.volumeOffset, -factorLimit, factorLimit);
    const std::int64_t global = clampTo(song.globalVolume, -factorLimit, factorLimit);
    const std::int64_t a = clampTo(volume * 255 * global, 0, 255 * 64 * 64);
    const std::int64_t envelope = clampTo(c.volumeEnvelopeOutput, 0, 64);
    const std::int64_t fadeout = clampTo(c.fadeoutVolume, 0, 65536);
    v.volume = std::int32_t((a * envelope * fadeout) >> 35);
    v.panning = std::int32_t(clampTo(v.panning, 0, 255));
    setTargets(v);
}

void setPanning(const Channel& c, Voice& v) {
    const std::int64_t p = c.panning;
    const std::int64_t e = clampTo(c.panningEnvelopeOutput, 0, 64);
    const std::int64_t distance = p < 128 ? 128 - p : p - 128;
    std::int64_t f = p + (e - 32) * ((128 - distance) >> 5);
    if (f < 0) f = 0;
    if (f >= 255) {
        v.panning = 255;
        v.rightTarget = v.volume;
        v.leftTarget = 0;
        return;
    }
    v.panning = std::int32_t(f);
    setTargets(v);
}

// The period offset raises the pitch with linear frequencies (its sign is flipped against the
// period's) and lowers it with Amiga periods, where it is added to the period; arpeggio computes
// its offsets with the matching sign for each mode.
std::int64_t frequencyOf(const Channel& c) {
    const std::int64_t period = std::int64_t(c.period) + c.periodOffset;
    if (period <= 0) return lowestFrequency;
    if (song.flags & SongLinear) {
        const double exponent = double(4608 - std::int64_t(c.period) + c.periodOffset) * double(1.0f / 768.0f);
        const double f = double(8363.0f) * std::exp2(exponent);
        if (!(f < double(highestFrequency))) return highestFrequency;
        return std::llround(f);
    }
    return 14317456 / period;
}

void setStep(const Channel& c, Voice& v) {
    const std::int64_t f = clampTo(frequencyOf(c), lowestFrequency, highestFrequency);
    v.stepWhole = std::uint32_t(f / 48000);
    v.stepFraction = std::uint32_t((std::uint64_t(f % 48000) << 32) / 48000);
}

}  // namespace

void updateVoice(Channel& channel, const Instrument* instrument, const Sample& sample) {
    autoVibrato(channel, instrument);
    if (!channel.voice) return;
    if (channel.flags & ChangeStartNote) startNote(channel, sample);
    Voice& v = *channel.voice;
    if (channel.flags & ChangeVolume) setVolume(channel, v);
    if (channel.flags & ChangePanning) setPanning(channel, v);
    if (channel.flags & ChangePeriod) setStep(channel, v);
}

}  // namespace xm
