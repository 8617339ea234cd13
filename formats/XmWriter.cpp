// Writes an xmwriter::Module as the bytes of an XM file (version 0x0104 layout).
#include "formats/XmWriter.h"

#include "formats/LittleEndian.h"

#include <algorithm>
#include <cstdlib>

namespace xmwriter {

namespace {

// Serialises a Module into one growing byte vector, front to back: the song header, then each
// pattern, then each instrument with its sample headers and sample data. The helpers share that
// vector through Bytes, which appends fields and can cut or pad what was written since a
// remembered position. Sizes and counts come from the description unless an optional override
// replaces them, so a header can claim something other than what follows it. The remaining
// functions build descriptions: note names, envelopes, and growing lists of patterns, instruments
// and samples.
constexpr std::size_t standardHeaderSize = 276;  // from offset 60 to the end of the order list
constexpr std::uint32_t instrumentHeaderWithSamples = 263;
constexpr std::uint32_t instrumentHeaderWithoutSamples = 29;
constexpr std::uint32_t standardSampleHeaderSize = 40;
// A size field above this is only written; the bytes keep their standard size.
constexpr std::uint32_t largestFittedSize = 65536;

// Separates the size a header claims from the bytes it occupies. A claim of 300 gives 300 bytes,
// but one of 4294967295 falls back to the standard size, so a test can write an absurd field
// without a matching allocation.
std::size_t fittedSize(std::uint32_t field, std::size_t standard) {
    return field <= largestFittedSize ? field : standard;
}

// Holds a reference to the caller's vector, which must outlive it. Integer arguments are wider
// than the fields, and the excess high bits are dropped.
class Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t>& out) : out_(out) {}
    void u8(std::uint32_t v) { out_.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) { le::append16(out_, v); }
    void u32(std::uint32_t v) { le::append32(out_, v); }
    // Occupies exactly `width` bytes: a longer string is cut, a shorter one is padded with zeros,
    // and one that fills the field gets no terminator.
    void text(const std::string& s, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
    }
    void bytes(const std::vector<std::uint8_t>& v) { out_.insert(out_.end(), v.begin(), v.end()); }
    std::size_t size() const { return out_.size(); }
    // Cuts or zero-pads everything written since `start` to `length` bytes.
    void fit(std::size_t start, std::size_t length) { out_.resize(start + length, 0); }

private:
    std::vector<std::uint8_t>& out_;
};

// Mask bits 0 to 4 stand for note, instrument, volume, effect and parameter, and bit 7 marks the
// byte as a mask. Note 49 with instrument 1 and nothing else gives mask 0x83, so the cell is
// stored as 0x83, 49, 1.
void packCell(Bytes& out, const Cell& c, Packing packing) {
    const std::uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
    std::uint8_t mask = 0x80;
    for (int i = 0; i < 5; ++i)
        if (fields[i] != 0) mask |= 1 << i;
    // With all five fields set the mask saves nothing, so Compact leaves it out and writes five
    // bytes instead of six. That works only while the note is below 0x80, since a reader tells a
    // mask from a note by the top bit.
    if (packing == Packing::Plain || (packing == Packing::Compact && mask == 0x9F && c.note < 0x80)) {
        for (std::uint8_t f : fields) out.u8(f);
        return;
    }
    out.u8(mask);
    for (int i = 0; i < 5; ++i)
        if (mask & (1 << i)) out.u8(fields[i]);
}

std::vector<std::uint8_t> packPattern(const Pattern& p, int channels) {
    std::vector<std::uint8_t> data;
    Bytes out(data);
    const Cell empty;
    for (int row = 0; row < p.rows; ++row) {
        for (int ch = 0; ch < channels; ++ch) {
            // The cell table may be ragged or shorter than the pattern, so both indices are tested
            // before use, the row first because the second test reads that row.
            const bool present = row < static_cast<int>(p.cells.size()) && ch < static_cast<int>(p.cells[row].size());
            packCell(out, present ? p.cells[row][ch] : empty, p.packing);
        }
    }
    return data;
}

void writePattern(Bytes& out, const Pattern& p, int channels) {
    std::vector<std::uint8_t> data;
    // Raw data wins even when omitData is also set. The bytes are built before the header because
    // the default packed size is their count.
    if (p.rawData)
        data = *p.rawData;
    else if (!p.omitData)
        data = packPattern(p, channels);
    out.u32(p.headerLength);
    out.u8(p.packingType);
    out.u16(static_cast<std::uint16_t>(p.rows));
    out.u16(p.packedSizeField.value_or(static_cast<std::uint16_t>(data.size())));
    out.bytes(data);
}

// Takes 48 bytes whatever the number of points, since unused slots are written as zeros and the
// fields after the envelopes sit at fixed offsets.
void writeEnvelopePoints(Bytes& out, const Envelope& e) {
    for (std::size_t i = 0; i < 12; ++i) {
        const EnvelopePoint point = i < e.points.size() ? e.points[i] : EnvelopePoint{};
        out.u16(point.x);
        out.u16(point.y);
    }
}

// Capped at 12 to agree with the number of slots writeEnvelopePoints fills.
std::uint8_t pointCount(const Envelope& e) {
    return e.pointCountField.value_or(static_cast<std::uint8_t>(std::min<std::size_t>(e.points.size(), 12)));
}

std::uint32_t bytesPerFrame(const Sample& s) { return s.sixteenBit ? 2 : 1; }

void writeSampleHeader(Bytes& out, const Sample& s, std::uint32_t headerSize) {
    const std::size_t start = out.size();
    const std::uint32_t frames = static_cast<std::uint32_t>(s.values.size());
    // The file counts lengths and loops in bytes while the description counts frames: 100 frames
    // of 16-bit sound are written as 200. Overrides are already in bytes and are not scaled.
    out.u32(s.lengthField.value_or(frames * bytesPerFrame(s)));
    out.u32(s.loopStartField.value_or(s.loopStart * bytesPerFrame(s)));
    out.u32(s.loopLengthField.value_or(s.loopLength * bytesPerFrame(s)));
    out.u8(s.volume);
    out.u8(static_cast<std::uint8_t>(s.finetune));
    // The low two bits hold the loop kind and 0x10 marks 16-bit data, so a 16-bit ping-pong sample
    // gives 0x12.
    out.u8(s.typeField.value_or((s.loopType & 3) | (s.sixteenBit ? 0x10 : 0)));
    out.u8(s.panning);
    out.u8(static_cast<std::uint8_t>(s.relativeNote));
    out.u8(s.reservedField.value_or(s.compressed ? 0xAD : 0));
    out.text(s.name, 22);
    out.fit(start, fittedSize(headerSize, standardSampleHeaderSize));
}

// Greedy encoder: for each value it picks the table entry that lands closest to the target from
// where the decoder would stand. With the default table, 64 then -64 picks index 7 (+64) and index
// 8 (-128), packed as 0x87 after the 16 table bytes.
std::vector<std::uint8_t> compress(const Sample& s) {
    std::vector<std::uint8_t> data(s.compressionTable.begin(), s.compressionTable.end());
    std::int8_t running = 0;
    std::uint8_t pending = 0;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        const int target = static_cast<std::int8_t>(s.values[i]);
        int best = 0;
        int bestDistance = 1 << 30;
        for (int k = 0; k < 16; ++k) {
            // Wraps to 8 bits as the decoder's running value does, so a step across the signed
            // limit can be the closest one.
            const int next = static_cast<std::int8_t>(running + s.compressionTable[k]);
            const int distance = std::abs(next - target);
            // The strict comparison keeps the lowest index when entries tie.
            if (distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        // Advances by the delta chosen, not to the target, so the next choice corrects an inexact
        // step instead of letting errors pile up.
        running = static_cast<std::int8_t>(running + s.compressionTable[best]);
        if (i % 2 == 0) {
            pending = static_cast<std::uint8_t>(best);
        } else {
            data.push_back(static_cast<std::uint8_t>(pending | best << 4));
        }
    }
    // An odd count leaves one index waiting; it goes out in the low nibble with a zero high
    // nibble.
    if (s.values.size() % 2 == 1) data.push_back(pending);
    return data;
}

// Each stored value is the difference from the one before, starting from 0. Differences may wrap:
// 8-bit 100 then -100 stores 56 for the second, and 100 + 56 wraps back to -100 when the reader
// adds in 8 bits.
std::vector<std::uint8_t> encodeSample(const Sample& s) {
    if (s.rawData) return *s.rawData;
    if (s.compressed) return compress(s);
    std::vector<std::uint8_t> data;
    Bytes out(data);
    std::int16_t previous = 0;
    for (std::int16_t v : s.values) {
        if (s.sixteenBit) {
            out.u16(static_cast<std::uint16_t>(v - previous));
            previous = v;
        } else {
            const std::int8_t b = static_cast<std::int8_t>(v);
            out.u8(static_cast<std::uint8_t>(b - static_cast<std::int8_t>(previous)));
            previous = b;
        }
    }
    return data;
}

// The full header is laid out in every case and then fitted, so one sequence of writes serves
// instruments with and without samples.
void writeInstrument(Bytes& out, const Instrument& ins) {
    const std::size_t start = out.size();
    const bool hasSamples = !ins.samples.empty();
    const std::uint32_t headerSize =
        ins.headerSize.value_or(hasSamples ? instrumentHeaderWithSamples : instrumentHeaderWithoutSamples);
    const std::uint32_t sampleHeaderSize = ins.sampleHeaderSize.value_or(standardSampleHeaderSize);

    out.u32(headerSize);
    out.text(ins.name, 22);
    out.u8(ins.type);
    out.u16(ins.sampleCountField.value_or(static_cast<std::uint16_t>(ins.samples.size())));
    out.u32(sampleHeaderSize);
    for (std::uint8_t k : ins.keymap) out.u8(k);
    writeEnvelopePoints(out, ins.volumeEnvelope);
    writeEnvelopePoints(out, ins.panningEnvelope);
    out.u8(pointCount(ins.volumeEnvelope));
    out.u8(pointCount(ins.panningEnvelope));
    out.u8(ins.volumeEnvelope.sustain);
    out.u8(ins.volumeEnvelope.loopStart);
    out.u8(ins.volumeEnvelope.loopEnd);
    out.u8(ins.panningEnvelope.sustain);
    out.u8(ins.panningEnvelope.loopStart);
    out.u8(ins.panningEnvelope.loopEnd);
    out.u8(ins.volumeEnvelope.type);
    out.u8(ins.panningEnvelope.type);
    out.u8(ins.vibratoType);
    out.u8(ins.vibratoSweep);
    out.u8(ins.vibratoDepth);
    out.u8(ins.vibratoRate);
    out.u16(ins.fadeout);
    out.fit(start, instrumentHeaderWithSamples);  // 22 reserved bytes
    // Without samples the default of 29 cuts the header right after the sample count, dropping the
    // sample header size, keymap and envelopes just written. The fit must come before any sample
    // is appended, since it resizes from `start` to the end of the vector.
    out.fit(start, fittedSize(headerSize, instrumentHeaderWithSamples));

    for (const Sample& s : ins.samples) writeSampleHeader(out, s, sampleHeaderSize);
    // A separate loop, because the data of all samples follows the headers of all samples.
    for (const Sample& s : ins.samples) out.bytes(encodeSample(s));
}

}  // namespace

std::uint8_t note(std::string_view name) {
    if (name == "off" || name == "===" || name == "^^^") return keyOff;
    if (name.size() != 3) return 0;
    static constexpr int semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return 0;
    int semitone = semitones[letter - 'A'];
    if (name[1] == '#')
        semitone += 1;
    else if (name[1] == 'b')
        semitone -= 1;
    else if (name[1] != '-')
        return 0;
    if (name[2] < '0' || name[2] > '7') return 0;
    // "C-4" gives 4 * 12 + 0 + 1 = 49.
    const int value = (name[2] - '0') * 12 + semitone + 1;
    // Accidentals can step outside the range: "Cb0" comes to 0 and "B#7" to 97, which would
    // otherwise read as a key off.
    return value >= 1 && value <= 96 ? static_cast<std::uint8_t>(value) : 0;
}

Envelope envelope(std::vector<EnvelopePoint> points, std::uint8_t type, std::uint8_t sustain, std::uint8_t loopStart,
                  std::uint8_t loopEnd) {
    Envelope e;
    e.points = std::move(points);
    e.type = type;
    e.sustain = sustain;
    e.loopStart = loopStart;
    e.loopEnd = loopEnd;
    return e;
}

// Only the row asked for is widened: at(3, 1) on an empty pattern makes four rows, of which just
// the last has cells. Growth can move cells, so a reference from an earlier call may no longer be
// valid.
Cell& Pattern::at(int row, int channel) {
    if (static_cast<int>(cells.size()) <= row) cells.resize(row + 1);
    std::vector<Cell>& cellsOfRow = cells[row];
    if (static_cast<int>(cellsOfRow.size()) <= channel) cellsOfRow.resize(channel + 1);
    return cellsOfRow[channel];
}

// The reference lasts until the next sample is added, which may reallocate the list; finish one
// sample before adding another. The same holds for addPattern and addInstrument.
Sample& Instrument::addSample(std::vector<std::int16_t> values, bool sixteenBit) {
    Sample& s = samples.emplace_back();
    s.values = std::move(values);
    s.sixteenBit = sixteenBit;
    return s;
}

Pattern& Module::addPattern(int rows) {
    Pattern& p = patterns.emplace_back();
    p.rows = rows;
    return p;
}

Instrument& Module::addInstrument() { return instruments.emplace_back(); }

std::vector<std::uint8_t> write(const Module& m) {
    std::vector<std::uint8_t> image;
    Bytes out(image);
    const std::uint32_t headerSize = m.headerSize.value_or(standardHeaderSize);

    out.text("Extended Module: ", 17);
    out.text(m.title, 20);
    out.u8(0x1A);
    out.text(m.trackerName, 20);
    out.u16(m.version);
    out.u32(headerSize);
    out.u16(m.songLengthField.value_or(static_cast<std::uint16_t>(std::min<std::size_t>(m.orders.size(), 256))));
    out.u16(m.restartPosition);
    out.u16(m.channelField.value_or(m.channels));
    out.u16(m.patternCountField.value_or(static_cast<std::uint16_t>(m.patterns.size())));
    out.u16(m.instrumentCountField.value_or(static_cast<std::uint16_t>(m.instruments.size())));
    out.u16((m.linear ? 1 : 0) | m.otherFlags);
    out.u16(m.tempo);
    out.u16(m.bpm);
    for (std::size_t i = 0; i < 256; ++i) out.u8(i < m.orders.size() ? m.orders[i] : 0);
    // The vector holds nothing but the header at this point, so fitting from 0 is right: 60 + 276
    // = 336 bytes by default. Patterns must come after it.
    out.fit(0, 60 + fittedSize(headerSize, standardHeaderSize));

    for (const Pattern& p : m.patterns) writePattern(out, p, m.channels);
    for (const Instrument& ins : m.instruments) writeInstrument(out, ins);
    return image;
}

Module simpleModule() {
    Module m;
    m.title = "simple";
    m.channels = 1;
    m.orders = {0};
    Pattern& p = m.addPattern(64);
    p.at(0, 0) = {note("C-4"), 1, 0, 0, 0};
    Instrument& ins = m.addInstrument();
    ins.name = "square";
    Sample& s = ins.addSample(std::vector<std::int16_t>(32));
    // Sixteen frames at 64 and sixteen at -64 make one full cycle, and the loop spans all 32
    // frames, so it repeats without a break.
    for (std::size_t i = 0; i < s.values.size(); ++i) s.values[i] = i < 16 ? 64 : -64;
    s.loopType = LoopForward;
    s.loopStart = 0;
    s.loopLength = 32;
    return m;
}

}  // namespace xmwriter
