// Builds XM module images in memory from a readable description, so that tests (and the
// embedded-song generator) can make exactly the module they need, odd or broken ones included.
//
// Usage:
//     xmwriter::Module m;
//     m.channels = 2;
//     m.orders = {0, 1, 0};
//     xmwriter::Pattern& p = m.addPattern(64);
//     p.at(0, 0) = {xmwriter::note("C-4"), 1, 0x40, 0x0F, 0x03};   // note, instrument, volume, effect, param
//     xmwriter::Instrument& ins = m.addInstrument();
//     ins.volumeEnvelope = xmwriter::envelope({{0, 64}, {16, 0}}, xmwriter::EnvelopeOn);
//     xmwriter::Sample& s = ins.addSample({0, 40, 80, 120, 80, 40, 0, -40});   // 8-bit values
//     s.loopType = xmwriter::LoopForward; s.loopStart = 0; s.loopLength = 8;
//     std::vector<std::uint8_t> image = xmwriter::write(m);
//
// Every count, size and offset the file holds is computed from the description unless an
// override (a std::optional field) says otherwise; overrides are written verbatim, whatever
// they claim. Header size overrides also cut or zero-pad the bytes of that header, up to 64 KiB;
// a larger size is only written. To truncate a module, cut the returned vector.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xmwriter {

constexpr std::uint8_t keyOff = 97;

// "C-4" -> 49 (1 is C-0, 96 is B-7), "C#4", "Db4"; "off", "===" or "^^^" -> keyOff;
// "---", "..." or "" -> 0. Anything else is 0.
std::uint8_t note(std::string_view name);

struct Cell {
    std::uint8_t note = 0;        // 0 none, 1..96, 97 key off
    std::uint8_t instrument = 0;  // 0 none, else 1-based
    std::uint8_t volume = 0;      // volume column byte
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

enum class Packing {
    Compact,     // as trackers write: a mask byte naming the fields present, unless all five are
    AlwaysMask,  // a mask byte before every cell (0x80 alone for an empty cell)
    Plain,       // five bytes per cell, no mask (notes must be below 0x80)
};

struct Pattern {
    int rows = 64;  // written to the header (16 bits); cells beyond it are not written
    // cells[row][channel]; rows and channels that are missing are written as empty cells,
    // channels beyond the module's channel count are dropped.
    std::vector<std::vector<Cell>> cells;
    Packing packing = Packing::Compact;

    std::uint32_t headerLength = 9;  // the header's own length field
    std::uint8_t packingType = 0;
    std::optional<std::uint16_t> packedSizeField;      // default: the bytes written
    bool omitData = false;                             // write the header only (with packed size 0 by default)
    std::optional<std::vector<std::uint8_t>> rawData;  // written instead of the packed cells

    // Grows the cell table as needed.
    Cell& at(int row, int channel);
};

enum LoopType : std::uint8_t { LoopNone = 0, LoopForward = 1, LoopPingPong = 2 };

struct Sample {
    // 8-bit samples: each value is taken as a signed byte (-128..127); 16-bit: as it stands.
    // Written as deltas (or as the 0xAD compressed form); frames = values.size().
    std::vector<std::int16_t> values;
    bool sixteenBit = false;
    std::uint32_t loopStart = 0;   // frames
    std::uint32_t loopLength = 0;  // frames
    std::uint8_t loopType = LoopNone;
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0;
    std::string name;

    // The 0xAD form: 16 deltas, then two 4-bit indices per byte, low nibble first; a running
    // 8-bit value adds the delta of each index. Each value is reached as closely as the table
    // allows (exactly when every step between neighbouring values is in the table).
    bool compressed = false;
    std::array<std::int8_t, 16> compressionTable = {0, 1, 2, 4, 8, 16, 32, 64, -128, -64, -32, -16, -8, -4, -2, -1};

    // Written verbatim instead of what the description implies (in bytes, as the file has them).
    std::optional<std::uint32_t> lengthField;
    std::optional<std::uint32_t> loopStartField;
    std::optional<std::uint32_t> loopLengthField;
    std::optional<std::uint8_t> typeField;             // default loopType | 0x10 when 16-bit
    std::optional<std::uint8_t> reservedField;         // default 0xAD when compressed, else 0
    std::optional<std::vector<std::uint8_t>> rawData;  // the data bytes, instead of the encoded values
};

enum EnvelopeType : std::uint8_t { EnvelopeOn = 1, EnvelopeSustain = 2, EnvelopeLoop = 4 };

struct EnvelopePoint {
    std::uint16_t x = 0;  // tick
    std::uint16_t y = 0;  // 0..64
};

struct Envelope {
    std::vector<EnvelopePoint> points;  // the first 12 are written
    std::uint8_t sustain = 0;
    std::uint8_t loopStart = 0;
    std::uint8_t loopEnd = 0;
    std::uint8_t type = 0;                        // EnvelopeType bits
    std::optional<std::uint8_t> pointCountField;  // default points.size(), at most 12
};

Envelope envelope(std::vector<EnvelopePoint> points, std::uint8_t type = EnvelopeOn, std::uint8_t sustain = 0,
                  std::uint8_t loopStart = 0, std::uint8_t loopEnd = 0);

struct Instrument {
    std::string name;
    std::uint8_t type = 0;
    std::array<std::uint8_t, 96> keymap{};  // 0-based sample number per note
    Envelope volumeEnvelope;
    Envelope panningEnvelope;
    std::uint8_t vibratoType = 0;
    std::uint8_t vibratoSweep = 0;
    std::uint8_t vibratoDepth = 0;
    std::uint8_t vibratoRate = 0;
    std::uint16_t fadeout = 0;  // the file's value
    std::vector<Sample> samples;

    // The header is 263 bytes with samples and 29 without (no sample-header-size field then);
    // another size cuts it or pads it with zeros, and the samples follow at that size.
    std::optional<std::uint32_t> headerSize;
    std::optional<std::uint32_t> sampleHeaderSize;  // default 40; each sample header is cut or padded to it
    std::optional<std::uint16_t> sampleCountField;  // default samples.size()

    Sample& addSample(std::vector<std::int16_t> values = {}, bool sixteenBit = false);
};

struct Module {
    std::string title;  // first 20 bytes written, NUL-padded
    std::string trackerName = "xmwriter";
    std::uint16_t version = 0x0104;
    std::uint16_t channels = 4;
    std::uint16_t restartPosition = 0;
    bool linear = true;            // flags bit 0
    std::uint16_t otherFlags = 0;  // OR-ed into the flags field
    std::uint16_t tempo = 6;       // ticks per row
    std::uint16_t bpm = 125;
    std::vector<std::uint8_t> orders = {0};  // at most 256 written
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;

    std::optional<std::uint32_t> headerSize;            // default 276; the header is cut or padded to 60 + it
    std::optional<std::uint16_t> songLengthField;       // default orders.size()
    std::optional<std::uint16_t> patternCountField;     // default patterns.size()
    std::optional<std::uint16_t> instrumentCountField;  // default instruments.size()
    std::optional<std::uint16_t> channelField;          // default channels

    Pattern& addPattern(int rows = 64);
    Instrument& addInstrument();  // keymap all 0
};

std::vector<std::uint8_t> write(const Module& module);

// A one-channel, one-pattern, one-instrument module with an 8-bit looped square wave sample, a
// starting point that tests then change.
Module simpleModule();

}  // namespace xmwriter
