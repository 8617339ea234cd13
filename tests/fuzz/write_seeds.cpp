// Writes the seeds that are made rather than found: for the module targets, small modules with
// every effect and volume-column command, odd envelopes, loops of every kind, extreme pitches and
// tempos, key-offs, many channels; for the others, documents with the text-mode and UTF-8 edge
// cases, packed-program trailers, and command lines. The real modules and documents in the shared
// corpus are added by run.sh.
//   write_fuzz_seeds SEEDS_DIR     (the modules in SEEDS_DIR, the rest in SEEDS_DIR/TARGET/)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Payload.h"
#include "formats/LittleEndian.h"
#include "formats/XmWriter.h"

namespace {

using namespace xmwriter;

// Bytes 38 to 41 of the file, read by the playback fuzzer: stopAtEnd and the one-frame mixer
// loops, the master volume, and the block before which the order is set (0: never) to the song
// position that follows.
std::string controls(bool stopAtEnd, std::uint8_t masterVolume, std::uint8_t orderBlock = 0, std::uint8_t order = 0,
                     bool oneFrameLoops = false) {
    return std::string{char((stopAtEnd ? 1 : 0) | (oneFrameLoops ? 2 : 0)), char(masterVolume), char(orderBlock),
                       char(order)};
}

std::vector<std::int16_t> sine(int frames, int amplitude) {
    std::vector<std::int16_t> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = std::int16_t(std::lround(amplitude * std::sin(i * 6.283185307 / frames)));
    return v;
}

std::vector<std::int16_t> ramp(int frames, int from, int to) {
    std::vector<std::int16_t> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = std::int16_t(from + (to - from) * i / (frames > 1 ? frames - 1 : 1));
    return v;
}

Sample& looped(Instrument& ins, std::vector<std::int16_t> values, std::uint8_t type, std::uint32_t start,
               std::uint32_t length, bool sixteenBit = false) {
    Sample& s = ins.addSample(std::move(values), sixteenBit);
    s.loopType = type;
    s.loopStart = start;
    s.loopLength = length;
    return s;
}

// Two instruments for the effect seeds: a looped wave with a sustained, looping volume envelope
// and auto-vibrato, and a ping-pong 16-bit wave with a panning envelope.
void effectInstruments(Module& m) {
    Instrument& a = m.addInstrument();
    Sample& s = looped(a, sine(32, 100), LoopForward, 0, 32);
    s.finetune = -70;
    s.relativeNote = 3;
    a.volumeEnvelope =
        envelope({{0, 0}, {4, 64}, {8, 40}, {16, 48}, {40, 0}}, EnvelopeOn | EnvelopeSustain | EnvelopeLoop, 2, 2, 3);
    a.fadeout = 800;
    a.vibratoType = 0;
    a.vibratoSweep = 8;
    a.vibratoDepth = 6;
    a.vibratoRate = 20;

    Instrument& b = m.addInstrument();
    Sample& t = looped(b, sine(24, 20000), LoopPingPong, 4, 16, true);
    t.finetune = 90;
    t.relativeNote = -5;
    t.panning = 30;
    b.panningEnvelope = envelope({{0, 0}, {6, 64}, {12, 32}}, EnvelopeOn | EnvelopeLoop, 0, 0, 2);
    b.fadeout = 4000;
    b.vibratoType = 2;
    b.vibratoDepth = 15;
    b.vibratoRate = 64;
}

// Every effect type 0..0x23 with a spread of parameters, every extended effect with y of 0, 1 and
// 15, and every volume-column byte class, over 8 channels and three patterns.
Module effects(bool linear) {
    Module m;
    m.title = linear ? "effects linear" : "effects amiga";
    m.trackerName = controls(!linear, 255, linear ? 100 : 0, 2);
    m.linear = linear;
    m.channels = 8;
    m.tempo = 3;
    m.bpm = 255;
    m.orders = {0, 1, 2, 0};
    m.restartPosition = 1;
    effectInstruments(m);

    static constexpr std::uint8_t parameters[8] = {0x00, 0x37, 0xFF, 0x0F, 0xF0, 0x11, 0x80, 0x4C};
    static constexpr const char* notes[8] = {"C-4", "A-2", "B-7", "C-0", "F#5", "D-3", "G-1", "E-6"};
    Pattern& p0 = m.addPattern(72);
    for (int effect = 0; effect < 0x24; ++effect) {
        for (int ch = 0; ch < 8; ++ch) {
            const int row = effect * 2;
            // Jumps and breaks would cut the pattern short; they get their own pattern.
            if (effect == 0x0B || effect == 0x0D) continue;
            std::uint8_t parameter = parameters[(ch + effect) % 8];
            if (effect == 0x0F && parameter >= 0x20 && parameter < 0x80) parameter = 0x03;  // keep it quick
            p0.at(row, ch) = {note(notes[(ch + effect) % 8]), std::uint8_t(1 + (ch & 1)), 0, std::uint8_t(effect),
                              parameter};
            p0.at(row + 1, ch) = {0, 0, 0, std::uint8_t(effect), 0};  // the memories
        }
    }

    Pattern& p1 = m.addPattern(64);
    for (int x = 0; x < 16; ++x) {
        static constexpr std::uint8_t ys[3] = {0, 1, 15};
        for (int k = 0; k < 3; ++k) {
            const int row = x * 3 + k;
            if (x == 0x0E && k == 2) continue;  // EEF holds a row for 45 ticks; once is enough
            const std::uint8_t parameter = std::uint8_t(x << 4 | ys[k]);
            p1.at(row, k) = {note(notes[row % 8]), std::uint8_t(1 + (row & 1)), 0, 0x0E, parameter};
            p1.at(row, 3 + k) = {0, 0, 0, 0x0E, parameter};
        }
    }
    p1.at(50, 6) = {0, 0, 0, 0x0E, 0xEF};
    p1.at(60, 7) = {0, 0, 0, 0x0E, 0x60};
    p1.at(62, 7) = {0, 0, 0, 0x0E, 0x62};

    Pattern& p2 = m.addPattern(64);
    for (int v = 0; v < 256; v += 4) {
        const int row = v / 4;
        const std::uint8_t volume = std::uint8_t(v | (row % 3 == 0 ? 0 : row % 3 == 1 ? 1 : 3));
        p2.at(row, row % 8) = {note(notes[row % 8]), std::uint8_t(1 + (row & 1)), volume, 0, 0};
        p2.at(row, (row + 4) % 8) = {0, 0, std::uint8_t(v | 15), 0x0A, 0x0F};
    }
    // Jumps and breaks: to a position past the end, to a row past the next pattern's rows, and
    // the two orders of B and D in one row.
    p2.at(40, 0) = {0, 0, 0, 0x0B, 0x02};
    p2.at(40, 1) = {0, 0, 0, 0x0D, 0x63};
    p2.at(63, 2) = {0, 0, 0, 0x0D, 0xFF};
    p2.at(63, 3) = {0, 0, 0, 0x0B, 0xC8};
    return m;
}

// Envelopes whose points and sustain and loop points are odd in every way a file can make them.
Module envelopes() {
    Module m;
    m.title = "envelopes";
    m.trackerName = controls(false, 180, 0, 0, true);
    m.channels = 6;
    m.tempo = 2;
    m.bpm = 255;
    m.orders = {0, 0};

    struct Odd {
        std::vector<EnvelopePoint> points;
        std::uint8_t type, sustain, loopStart, loopEnd;
        int countField;  // -1: the points' number
    };
    // clang-format off
    const std::vector<Odd> odd = {
        {{{0, 64}, {10, 0}}, EnvelopeOn, 0, 0, 0, -1},
        {{{0, 10}, {3, 64}, {5, 20}}, EnvelopeOn | EnvelopeSustain, 11, 0, 0, -1},       // sustain beyond the points
        {{{0, 10}, {3, 64}, {5, 20}, {9, 50}}, EnvelopeOn | EnvelopeLoop, 0, 3, 1, -1},  // loop start after its end
        {{{0, 64}, {2, 30}, {4, 60}}, EnvelopeOn | EnvelopeLoop | EnvelopeSustain, 1, 1, 1, -1},  // one-point loop
        {{{0, 30}, {4, 64}}, EnvelopeOn | EnvelopeLoop, 0, 40, 1, -1},                   // loop start beyond the points
        {{{8, 64}, {2, 0}, {6, 40}, {1, 10}}, EnvelopeOn | EnvelopeSustain, 2, 0, 0, -1},  // x going backwards
        {{{0, 0}, {0, 64}, {0, 20}}, EnvelopeOn, 0, 0, 0, -1},                           // all at one tick
        {{{0, 65535}, {3, 200}, {6, 0}}, EnvelopeOn | EnvelopeLoop, 0, 0, 2, -1},          // values above 64
        {{{0, 5}, {1, 60}, {2, 5}, {3, 60}, {4, 5}, {5, 60}, {6, 5}, {7, 60}, {8, 5}, {9, 60}, {10, 5}, {11, 60}},
         EnvelopeOn | EnvelopeLoop, 0, 10, 11, 200},                                      // a count above 12
        {{{0, 64}}, EnvelopeOn | EnvelopeSustain, 0, 0, 0, -1},                          // one point, switched off
        {{{0, 64}, {65535, 0}}, EnvelopeOn | EnvelopeLoop, 255, 0, 1, -1},                // a very long segment
        {{{0, 64}, {3, 0}}, 0xFF, 1, 1, 0, 13},                                          // every type bit
    };
    // clang-format on
    static constexpr std::uint8_t vibratoTypes[6] = {0, 1, 2, 3, 7, 255};
    for (std::size_t i = 0; i < odd.size(); ++i) {
        Instrument& ins = m.addInstrument();
        Sample& s = looped(ins, sine(16 + int(i), 90), i % 2 ? LoopPingPong : LoopForward, 0, 16 + std::uint32_t(i));
        s.volume = std::uint8_t(i % 3 == 0 ? 64 : 40);
        ins.volumeEnvelope = envelope(odd[i].points, odd[i].type, odd[i].sustain, odd[i].loopStart, odd[i].loopEnd);
        ins.panningEnvelope = envelope(odd[(i + 5) % odd.size()].points, odd[(i + 5) % odd.size()].type,
                                       odd[(i + 5) % odd.size()].sustain, odd[(i + 5) % odd.size()].loopStart,
                                       odd[(i + 5) % odd.size()].loopEnd);
        if (odd[i].countField >= 0) ins.volumeEnvelope.pointCountField = std::uint8_t(odd[i].countField);
        ins.fadeout = std::uint16_t(i % 4 == 0 ? 0 : i % 4 == 1 ? 1 : i % 4 == 2 ? 0x7FFF : 0xFFFF);
        ins.vibratoType = vibratoTypes[i % 6];
        ins.vibratoSweep = std::uint8_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 255);
        ins.vibratoDepth = std::uint8_t(i % 2 ? 15 : 255);
        ins.vibratoRate = std::uint8_t(i * 37);
    }

    Pattern& p = m.addPattern(48);
    for (int row = 0; row < 48; row += 4) {
        for (int ch = 0; ch < 6; ++ch) {
            const int i = (row / 4 * 6 + ch) % int(odd.size());
            p.at(row, ch) = {note("C-4"), std::uint8_t(i + 1), 0, 0, 0};
            // Key off by note, by K with and without a parameter, by notes above 97; then L.
            switch ((row / 4 + ch) % 5) {
                case 0: p.at(row + 2, ch) = {keyOff, 0, 0, 0, 0}; break;
                case 1: p.at(row + 2, ch) = {0, 0, 0, 0x14, 0x00}; break;
                case 2: p.at(row + 2, ch) = {0, 0, 0, 0x14, 0x9A}; break;
                case 3: p.at(row + 2, ch) = {std::uint8_t(98 + row), 0, 0, 0, 0}; break;
                default: p.at(row + 2, ch) = {0xFF, 0, 0, 0x15, 0x02}; break;
            }
            p.at(row + 1, ch) = {0, 0, 0, 0x15, std::uint8_t(row * 5 + ch)};
            p.at(row + 3, ch) = {0, 0, 0, 0x15, 0xFF};
        }
    }
    return m;
}

// Loops of every kind and length, the compressed form, empty and one-frame samples, keymaps
// naming empty slots, sample offsets, and pitches from the lowest note to far past the highest.
Module loopsAndPitches(bool linear) {
    Module m;
    m.title = linear ? "loops linear" : "loops amiga";
    m.trackerName = controls(linear, 40, 0, 0, !linear);
    m.linear = linear;
    m.channels = 8;
    m.tempo = 4;
    m.bpm = 200;
    m.orders = {0};

    Instrument& a = m.addInstrument();
    looped(a, {100}, LoopForward, 0, 1);                   // 0: one frame, looped
    looped(a, {-30000, 30000}, LoopPingPong, 0, 2, true);  // 1: two frames, ping-pong
    looped(a, sine(40, 120), LoopForward, 39, 1);          // 2: a loop of the last frame
    looped(a, sine(40, 120), LoopPingPong, 39, 1);         // 3: a ping-pong of the last frame
    Sample& type3 = a.addSample(ramp(30, -100, 100));      // 4: loop type 3
    type3.loopStart = 5;
    type3.loopLength = 10;
    type3.typeField = 3;
    a.addSample({77});                                // 5: one frame, no loop
    a.addSample({});                                  // 6: no frames
    Sample& packed = a.addSample(ramp(33, -60, 60));  // 7: compressed, odd length
    packed.compressed = true;
    looped(a, ramp(50, -20000, 20000), LoopPingPong, 0, 50, true);  // 8: ping-pong over the whole sample
    Sample& beyond = looped(a, sine(20, 90), LoopForward, 0, 0);    // 9: loop points past the end
    beyond.loopStartField = 100;
    beyond.loopLengthField = 0xFFFFFFFF;
    for (int k = 0; k < 96; ++k) a.keymap[k] = std::uint8_t(k % 12 == 11 ? 200 : k % 12 == 10 ? 15 : k % 10);
    for (int i = 0; i < 10; ++i) {
        a.samples[i].relativeNote = std::int8_t(i % 3 == 0 ? 127 : i % 3 == 1 ? -128 : 0);
        a.samples[i].finetune = std::int8_t(i % 2 ? -128 : 127);
    }

    Pattern& p = m.addPattern(64);
    for (int row = 0; row < 64; ++row) {
        for (int ch = 0; ch < 8; ++ch) {
            const int n = (row * 8 + ch) * 37 % 96 + 1;
            if ((row + ch) % 3 == 0) p.at(row, ch) = {std::uint8_t(n), 1, 0, 0, 0};
        }
    }
    // Pitch extremes: the lowest and highest notes slid far beyond either end.
    p.at(0, 0) = {1, 1, 0, 0x02, 0xFF};
    p.at(1, 0) = {0, 0, 0, 0x02, 0x00};
    p.at(0, 1) = {96, 1, 0, 0x01, 0xFF};
    p.at(1, 1) = {0, 0, 0, 0x01, 0x00};
    p.at(8, 0) = {1, 1, 0, 0x03, 0xFF};
    p.at(8, 1) = {96, 1, 0xFF, 0x21, 0x2F};
    p.at(9, 1) = {0, 0, 0, 0x21, 0x1F};
    p.at(16, 2) = {96, 1, 0, 0x00, 0xFF};  // arpeggio on top of the highest note
    p.at(17, 3) = {1, 1, 0xBF, 0x04, 0xFF};
    // Sample offsets at, within and past the loop ends.
    static constexpr std::uint8_t offsets[6] = {0x00, 0x01, 0x02, 0xFF, 0x10, 0x00};
    for (int k = 0; k < 6; ++k) p.at(24 + k, 4) = {std::uint8_t(1 + k * 13), 1, 0, 0x09, offsets[k]};
    // Retriggers and note delays on the tiny loops.
    p.at(32, 5) = {1, 1, 0, 0x1B, 0xF1};
    p.at(33, 5) = {0, 0, 0, 0x0E, 0x91};
    p.at(34, 5) = {2, 1, 0, 0x0E, 0xD1};
    p.at(35, 5) = {3, 1, 0xF3, 0x0E, 0xD3};
    return m;
}

// Tempos from speed 0 to the slowest BPM, pattern delays and loops, patterns of 0, 1 and 256
// rows, stored without data, and an order list naming patterns that are not stored.
Module tempos() {
    Module m;
    m.title = "tempos";
    m.trackerName = controls(true, 128, 3, 200);
    m.channels = 2;
    m.tempo = 0;
    m.bpm = 255;
    m.orders = {0, 1, 2, 7, 3, 0, 4};
    m.restartPosition = 300;
    Instrument& ins = m.addInstrument();
    looped(ins, sine(16, 100), LoopForward, 0, 16);

    Pattern& p0 = m.addPattern(16);
    static constexpr std::uint8_t speeds[8] = {0x00, 0x01, 0x1F, 0x20, 0xFF, 0x02, 0x21, 0x03};
    for (int k = 0; k < 8; ++k) {
        p0.at(2 * k, 0) = {note("C-5"), 1, 0, 0x0F, speeds[k]};
        p0.at(2 * k + 1, 1) = {note("C-3"), 1, 0, 0x0E, std::uint8_t(0xE0 | k)};
    }
    p0.at(15, 0) = {0, 0, 0, 0x0E, 0x62};
    p0.at(15, 1) = {0, 0, 0, 0x0E, 0x6F};

    Pattern& p1 = m.addPattern(0);  // 0 rows, no data
    p1.omitData = true;
    Pattern& p2 = m.addPattern(1);
    p2.at(0, 0) = {note("D-4"), 1, 0, 0x0D, 0x99};
    Pattern& p3 = m.addPattern(256);
    p3.at(0, 0) = {note("E-4"), 1, 0, 0x0F, 0x00};
    p3.at(1, 0) = {0, 0, 0, 0x0F, 0x1F};
    p3.at(254, 1) = {0, 0, 0, 0x0B, 0xFF};
    p3.at(255, 1) = {0, 0, 0, 0x0B, 0x06};
    Pattern& p4 = m.addPattern(64);  // stored without data
    p4.omitData = true;
    return m;
}

// The slowest tempo the header can ask for: BPM 0 (120000 frames a tick).
Module slowest() {
    Module m = simpleModule();
    m.title = "slowest";
    m.trackerName = controls(false, 255);
    m.tempo = 1;
    m.bpm = 0;
    m.patterns[0].at(1, 0) = {note("C-6"), 1, 0x7F, 0x0F, 0x01};
    return m;
}

// Every one of the 64 channels starts notes and retriggers them: the mixer's heaviest load.
Module manyChannels() {
    Module m;
    m.title = "64 channels";
    m.trackerName = controls(false, 255);
    m.channels = 64;
    m.tempo = 2;
    m.bpm = 255;
    m.orders = {0};
    Instrument& ins = m.addInstrument();
    looped(ins, sine(64, 30000), LoopPingPong, 8, 48, true);
    looped(ins, sine(48, 100), LoopForward, 0, 48);
    for (int k = 0; k < 96; ++k) ins.keymap[k] = std::uint8_t(k & 1);
    Pattern& p = m.addPattern(4);
    for (int ch = 0; ch < 64; ++ch) {
        p.at(0, ch) = {std::uint8_t(1 + ch % 96 + ch / 2), 1, 0, 0x1B, 0x81};
        p.at(2, ch) = {std::uint8_t(90 - ch), 1, 0, 0x0E, 0x91};
    }
    return m;
}

// Samples of the largest length that loads, 8- and 16-bit, whose data the file cuts short: long
// loops at the highest pitches, and sample offsets far into them.
Module hugeSamples() {
    Module m;
    m.title = "huge samples";
    m.trackerName = controls(false, 255, 0, 0, true);
    m.channels = 4;
    m.tempo = 3;
    m.bpm = 255;
    m.orders = {0};
    Instrument& ins = m.addInstrument();
    constexpr std::uint32_t largest = (1u << 22) - 1;  // frames
    Sample& a = looped(ins, sine(16, 100), LoopPingPong, 0, 0);
    a.lengthField = largest;
    a.loopStartField = 1;
    a.loopLengthField = largest - 2;
    Sample& b = looped(ins, sine(16, 20000), LoopForward, 0, 0, true);
    b.lengthField = 2 * largest;
    b.loopStartField = 2 * (largest - 3);
    b.loopLengthField = 6;
    for (int k = 0; k < 96; ++k) ins.keymap[k] = std::uint8_t(k & 1);
    Pattern& p = m.addPattern(16);
    for (int ch = 0; ch < 4; ++ch) {
        p.at(0, ch) = {std::uint8_t(95 + (ch & 1)), 1, 0, 0x01, 0xFF};
        p.at(4, ch) = {std::uint8_t(1 + ch), 1, 0, 0x09, 0xFF};
        p.at(8, ch) = {std::uint8_t(95 + (ch & 1)), 1, 0, 0x09, std::uint8_t(0x40 * ch)};
        p.at(12, ch) = {std::uint8_t(48 + ch), 1, 0, 0x00, 0xC7};
    }
    return m;
}

// No instruments at all, while the cells name some.
Module noInstruments() {
    Module m;
    m.title = "no instruments";
    m.trackerName = controls(true, 255);
    m.channels = 3;
    m.tempo = 1;
    m.bpm = 255;
    m.orders = {0};
    Pattern& p = m.addPattern(8);
    for (int row = 0; row < 8; ++row) p.at(row, row % 3) = {note("C-4"), 1, 0x40, std::uint8_t(row), 0x11};
    return m;
}

}  // namespace

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s %zu bytes\n", path.c_str(), bytes.size());
    return true;
}

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Documents: CR LF pairs and UTF-8 sequences across the reader's 4096-byte reads, lone CRs,
// the end-of-file mark, zero bytes, lines longer than a read, the byte-order mark, and every
// kind of broken sequence.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> documents() {
    std::string straddling(4095, 'a');
    straddling += "\r\n";
    straddling += std::string(4094, 'b') + "\xE2\x96\x88" + std::string(4093, 'c') + "\xF0\x9F\x98\x80\r\r\n";
    std::string longLines;
    for (int n = 78; n < 86; ++n) longLines += std::string(std::size_t(n), char('A' + n % 26)) + "\r\n";
    // clang-format off
    std::string broken = "\xEF\xBB\xBF" "ok \xC3\xA9 \xE2\x94\x80\n";
    broken += "\xC0\xAF \xE0\x80\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xF8\x88\x80\x80\x80\n";  // overlong, surrogate, too high
    broken += "\xE2\x96 \xE2\n\xC3\r\n\x80\xBF \xFF\xFE\n\xE2\x97\x99 mid-line\n\xF0\x9F\x98";  // cut short
    // clang-format on
    std::string controls = "x\r\ry\r\x1A\r\nafter the mark\n";
    std::string zeros = std::string("one\0two\n", 8) + std::string(100, '\0') + "\n\n\r";
    std::string art;
    for (int i = 0; i < 40; ++i) {
        for (int c = 0; c < 80; ++c) art += char(0xB0 + (i + c) % 48);
        art += i % 3 ? "\r\n" : "\n";
    }
    // clang-format off
    return {{"straddling-reads.txt", bytes(straddling)}, {"long-lines.txt", bytes(longLines)},
            {"broken-utf8.txt", bytes(broken)},           {"controls.txt", bytes(controls)},
            {"zeros.txt", bytes(zeros)},                  {"block-art.nfo", bytes(art)},
            {"empty.txt", {}}};
    // clang-format on
}

// The renderer's option bytes (see nfo_render_fuzz.cpp) in front of a document.
std::vector<std::uint8_t> renderInput(std::uint8_t flags, int scale, unsigned first, unsigned count, unsigned time16,
                                      const std::vector<std::uint8_t>& document) {
    std::vector<std::uint8_t> out(8 + document.size());
    out[0] = flags;
    out[1] = std::uint8_t(scale - 1);
    le::write16(out.data() + 2, first);
    le::write16(out.data() + 4, count);
    le::write16(out.data() + 6, time16);
    std::copy(document.begin(), document.end(), out.begin() + 8);
    return out;
}

// Packed programs: a stand-in image, then payloads with every combination of parts and flags.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> trailers(const std::vector<std::uint8_t>& song,
                                                                        const std::vector<std::uint8_t>& document) {
    std::vector<std::uint8_t> image = bytes("MZ stand-in program image");
    image.resize(512, 0x90);
    const auto packedProgram = [&](std::uint32_t flags, std::vector<std::uint8_t> doc, std::vector<std::uint8_t> tune) {
        payload::Contents contents;
        contents.flags = flags;
        contents.document = std::move(doc);
        contents.song = std::move(tune);
        std::vector<std::uint8_t> file = image;
        const std::vector<unsigned char> tail = payload::build(contents);
        file.insert(file.end(), tail.begin(), tail.end());
        return file;
    };
    using namespace payload;
    // clang-format off
    return {{"document-and-song.bin", packedProgram(HasDocument | HasSong, document, song)},
            {"utf8-document.bin", packedProgram(HasDocument | DocumentUtf8, bytes("\xEF\xBB\xBF\xE2\x95\x94\xE2\x95\x90\n"), {})},
            {"song-cue-at-first-row.bin", packedProgram(HasSong | CueAtFirstRow, {}, song)},
            {"flags-without-parts.bin", packedProgram(HasDocument | HasSong | DocumentUtf8 | CueAtFirstRow, {}, {})},
            {"parts-without-flags.bin", packedProgram(0, document, song)},
            {"unknown-flags.bin", packedProgram(0xFFFFFFF0u | HasDocument, bytes("x\r\n"), {})},
            {"payload-only.bin", [&] {
                 payload::Contents contents;
                 contents.flags = HasDocument;
                 contents.document = bytes("just a payload\n");
                 return payload::build(contents);
             }()}};
    // clang-format on
}

// Command lines, UTF-16LE after the mode byte (see command_line_fuzz.cpp).
std::vector<std::uint8_t> commandLine(std::uint8_t mode, const std::u16string& text) {
    std::vector<std::uint8_t> out = {mode};
    for (const char16_t unit : text) {
        out.push_back(std::uint8_t(unit));
        out.push_back(std::uint8_t(unit >> 8));
    }
    return out;
}

// A literal's units, zeros included.
template <std::size_t N>
std::u16string units(const char16_t (&text)[N]) {
    return std::u16string(text, N - 1);
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> commandLines() {
    // clang-format off
    return {{"plain.bin", commandLine(0, u"zarvik-reader.exe readme.nfo")},
            {"quoted-program.bin", commandLine(0, u"\"C:\\Program Files\\Zarvik\\zarvik-reader.exe\" --utf8 \"a b.nfo\"")},
            {"backslashes.bin", commandLine(0, u"p a\\\\\\\"b \"c\\\\\" d\\\\\\\\\"e f\" \\\\server\\share\\ \"\"")},
            {"doubled-quotes.bin", commandLine(0, u"p \"a \"\" b\" \"\"\"\" x\"\"y \t\t \"unclosed \\")},
            {"scripts.bin", commandLine(0, u"\"\u043f\u0440\u043e\u0433.exe\" \u6587\u4ef6.nfo \xD83D\xDE00 \xD800 \xDC00x")},
            {"program-quote-in-middle.bin", commandLine(0, u"C:\\a\"b c\"\\d.exe\" tail")},
            {"list.bin", commandLine(1, units(u"prog\0a b\0\0\\\\\"\0trailing\\\\\0tab\there\0\"\""))},
            {"list-scripts.bin", commandLine(1, units(u"C:\\\u043f \u6587\0\xD83D\xDE00\\\0\xD800\""))}};
    // clang-format on
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 1;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        Module module;
    } seeds[] = {
        {"effects-linear.xm", effects(true)},
        {"effects-amiga.xm", effects(false)},
        {"envelopes.xm", envelopes()},
        {"loops-linear.xm", loopsAndPitches(true)},
        {"loops-amiga.xm", loopsAndPitches(false)},
        {"tempos.xm", tempos()},
        {"slowest.xm", slowest()},
        {"many-channels.xm", manyChannels()},
        {"huge-samples.xm", hugeSamples()},
        {"no-instruments.xm", noInstruments()},
    };
    for (const auto& seed : seeds)
        if (!writeFile(dir + "/" + seed.name, write(seed.module))) return 1;

    const auto docs = documents();
    for (const auto& [name, document] : docs)
        if (!writeFile(dir + "/document/" + name, document)) return 1;
    const std::vector<std::uint8_t>& art = docs[5].second;
    const std::vector<std::uint8_t>& broken = docs[2].second;
    const std::pair<std::string, std::vector<std::uint8_t>> renders[] = {
        {"reader-colours.bin", renderInput(0, 1, 0, 0xFFFF, 200, art)},
        {"plain-scaled.bin", renderInput(2, 3, 5, 10, 0, art)},
        {"utf8-late-time.bin", renderInput(1, 1, 1, 2, 0xFFFF, broken)},
        {"past-the-end.bin", renderInput(0, 8, 500, 3, 16, art)},
        {"nothing-to-draw.bin", renderInput(3, 2, 0, 0, 0, {})},
    };
    for (const auto& [name, input] : renders)
        if (!writeFile(dir + "/nfo_render/" + name, input)) return 1;
    for (const auto& [name, input] : trailers(write(tempos()), art))
        if (!writeFile(dir + "/trailer/" + name, input)) return 1;
    for (const auto& [name, input] : commandLines())
        if (!writeFile(dir + "/command_line/" + name, input)) return 1;
    return 0;
}
