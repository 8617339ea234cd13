// Sample synthesis: drums from swept sines and filtered noise, tones from harmonic series whose
// brightness falls over the attack and then holds, so that the loop at the end is seamless.
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace song {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2 * pi;

// Fixed noise so that every build writes the same module.
struct Noise {
    std::uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;  // -1..1
    }
};

// First-order filters; `cutoff` in Hz at `rate` frames per second.
struct OnePole {
    double a = 0, y = 0, x1 = 0;
    OnePole(double cutoff, double rate) : a(std::exp(-twoPi * cutoff / rate)) {}
    double lowPass(double x) { return y = (1 - a) * x + a * y; }
    double highPass(double x) {
        y = a * (y + x - x1);
        x1 = x;
        return y;
    }
};

// Scales to `peak` of full scale and rounds to the stored width.
std::vector<std::int16_t> quantise(const std::vector<double>& wave, bool is16Bit, double peak = 0.95) {
    double highest = 1e-9;
    for (double v : wave) highest = std::max(highest, std::fabs(v));
    const double full = is16Bit ? 32767.0 : 127.0;
    std::vector<std::int16_t> out(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i) out[i] = std::int16_t(std::lround(wave[i] / highest * peak * full));
    return out;
}

// Ends a one-shot sound at zero without a step.
void fadeTail(std::vector<double>& wave, double fraction) {
    const std::size_t n = std::size_t(double(wave.size()) * fraction);
    for (std::size_t i = 0; i < n; ++i) {
        const double g = double(i) / double(n);
        wave[wave.size() - 1 - i] *= g * g;
    }
}

// A low-pass response of roughly second order over harmonic number, with a slight peak at the
// cutoff; this is how every tone here is darkened.
double harmonicGain(int n, double cutoff, double resonance) {
    const double r = n / cutoff;
    const double bump = 1 + resonance * std::exp(-(r - 1) * (r - 1) * 4);
    return bump / std::sqrt(1 + r * r * r * r);
}

// Brightness over an attack of `attackFrames`: from `start` to `end` and then constant.
double sweep(std::size_t frame, std::size_t attackFrames, double start, double end) {
    if (frame >= attackFrames) return end;
    const double left = 1 - double(frame) / double(attackFrames);
    return end + (start - end) * left * left * left;
}

// One cycle position `phase` (in cycles) of a series with amplitudes `odd` / n and `even` / n.
double series(double phase, int harmonics, double cutoff, double resonance, double odd, double even) {
    double sum = 0;
    for (int n = 1; n <= harmonics; ++n) {
        const double weight = (n % 2 ? odd : even) / n;
        sum += weight * harmonicGain(n, cutoff, resonance) * std::sin(twoPi * n * phase);
    }
    return sum;
}

constexpr double drumRate = 2 * baseRate;  // relative note 12
constexpr double hatRate = 4 * baseRate;   // relative note 24

}  // namespace

SynthSample makeKick() {
    // A sine swept from about 180 Hz down to 48 Hz with a click on top, softly saturated.
    const std::size_t frames = std::size_t(0.30 * drumRate);
    std::vector<double> wave(frames);
    Noise noise{0x1234567u};
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / drumRate;
        const double frequency = 48 + 130 * std::exp(-t / 0.030) + 260 * std::exp(-t / 0.004);
        phase += frequency / drumRate;
        const double body = std::sin(twoPi * phase) * std::min(1.0, t / 0.001) * std::exp(-t / 0.20);
        const double click = noise.next() * 0.25 * std::exp(-t / 0.0025);
        wave[i] = std::tanh(1.8 * (body + click));
    }
    fadeTail(wave, 0.15);
    return {"kick", quantise(wave, false), false, 0, 0, 12, 0};
}

SynthSample makeSnare() {
    // A short pitched body under band-limited noise that rings a little longer.
    const std::size_t frames = std::size_t(0.24 * drumRate);
    std::vector<double> wave(frames);
    Noise noise{0xBEEF01u};
    OnePole highPass(900, drumRate), lowPass(6500, drumRate);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / drumRate;
        phase += (185 + 70 * std::exp(-t / 0.012)) / drumRate;
        const double body = 0.75 * std::sin(twoPi * phase) * std::exp(-t / 0.045);
        const double hiss = lowPass.lowPass(highPass.highPass(noise.next())) * std::exp(-t / 0.07);
        wave[i] = std::tanh(1.4 * (body + 1.5 * hiss)) * std::min(1.0, t / 0.0008);
    }
    fadeTail(wave, 0.2);
    return {"snare", quantise(wave, false), false, 0, 0, 12, 0};
}

namespace {
// Noise and a few square partials at unrelated frequencies, high-passed twice: a metal shimmer.
double metalSource(Noise& noise, std::size_t frame, double rate) {
    static constexpr double partials[] = {587.0, 845.0, 1253.0, 1571.0, 2217.0, 3089.0};
    double squares = 0;
    for (double f : partials) squares += std::fmod(double(frame) * f / rate, 1.0) < 0.5 ? 1 : -1;
    return 0.55 * noise.next() + 0.08 * squares;
}
}  // namespace

SynthSample makeClosedHat() {
    const std::size_t frames = std::size_t(0.07 * hatRate);
    std::vector<double> wave(frames);
    Noise noise{0xC0FFEEu};
    OnePole first(6000, hatRate), second(6000, hatRate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / hatRate;
        const double x = second.highPass(first.highPass(metalSource(noise, i, hatRate)));
        wave[i] = x * std::exp(-t / 0.014);
    }
    fadeTail(wave, 0.2);
    return {"closed hat", quantise(wave, false), false, 0, 0, 24, 0};
}

SynthSample makeCymbal() {
    // A loop of 4096 frames (about 0.12 s); the filters run over it twice so that the state at
    // the loop end meets the loop start, and the partials complete whole cycles in it.
    constexpr std::size_t frames = 4096;
    static constexpr int partialCycles[] = {431, 587, 733, 911, 1103, 1297};  // per loop
    std::vector<double> source(frames), wave(frames);
    Noise noise{0xFACADEu};
    for (std::size_t i = 0; i < frames; ++i) {
        double shimmer = 0;
        for (int k : partialCycles) shimmer += std::sin(twoPi * k * double(i) / frames);
        source[i] = noise.next() + 0.06 * shimmer;
    }
    OnePole first(4500, hatRate), second(4500, hatRate);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < frames; ++i) wave[i] = second.highPass(first.highPass(source[i]));
    return {"cymbal", quantise(wave, false, 0.9), false, 0, frames, 24, 0};
}

SynthSample makeBass() {
    // A plucked saw that darkens over 24 cycles, with a sine an octave below; the loop is two
    // cycles (the sub-octave's period).
    constexpr std::size_t attack = 24 * cycleFrames;
    constexpr std::size_t loop = 2 * cycleFrames;
    std::vector<double> wave(attack + loop);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double phase = double(i) / cycleFrames;
        const double cutoff = sweep(i, attack, 14, 3.2);
        wave[i] = series(phase, 30, cutoff, 0.6, 1, 1) + 0.55 * std::sin(pi * phase);
    }
    return {"bass", quantise(wave, false), false, std::uint32_t(attack), std::uint32_t(loop), 12, 0};
}

SynthSample makeLead() {
    // Two pulse-like oscillators 13 cents apart (128 and 129 cycles in the 8192-frame loop), bright
    // at the start and settling over 16 cycles.
    constexpr std::size_t attack = 16 * cycleFrames;
    constexpr std::size_t loop = 8192;
    constexpr double detuned = 129.0 / 128.0;
    std::vector<double> wave(attack + loop);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double phase = double(i) / cycleFrames;
        const double cutoff = sweep(i, attack, 22, 8);
        wave[i] =
            series(phase, 28, cutoff, 0.3, 1, 0.5) + 0.5 * series(phase * detuned + 0.37, 28, cutoff, 0.3, 1, 0.5);
    }
    return {"lead", quantise(wave, false), false, std::uint32_t(attack), std::uint32_t(loop), 12, 0};
}

SynthSample makePad() {
    // Three dark saws at 63, 64 and 65 cycles per 4096-frame loop: about 27 cents either side.
    constexpr std::size_t frames = 4096;
    static constexpr double cycles[] = {63, 64, 65};
    static constexpr double offsets[] = {0.0, 0.31, 0.67};  // start phases, so the sum starts calm
    std::vector<double> wave(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) sum += series(cycles[k] * double(i) / frames + offsets[k], 16, 5, 0.2, 1, 1);
        wave[i] = sum;
    }
    return {"pad", quantise(wave, false), false, 0, frames, 12, 0};
}

SynthSample makePluck() {
    // A hollow square-ish tone, bright for 12 cycles, then one mellow cycle looped; the
    // instrument's envelope makes the pluck.
    constexpr std::size_t attack = 12 * cycleFrames;
    std::vector<double> wave(attack + cycleFrames);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double cutoff = sweep(i, attack, 18, 4.5);
        wave[i] = series(double(i) / cycleFrames, 30, cutoff, 0.8, 1, 0.25);
    }
    return {"pluck", quantise(wave, false), false, std::uint32_t(attack), std::uint32_t(cycleFrames), 12, 0};
}

}  // namespace song
