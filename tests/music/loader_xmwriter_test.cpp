// The module writer's bytes, checked at the offsets of the XM layout.
#include <gtest/gtest.h>

#include "formats/XmWriter.h"
#include "music/Song.h"

namespace {

// Reads a little-endian field of 1 to 4 bytes, starting from its highest byte: E8 03 gives 3, then
// 3 << 8 | 0xE8 = 1000. `at` throws past the end of the output, so a file that is too short fails
// the test.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
    return v;
}

// A note is 12 * octave + semitone + 1: C-4 is 48 + 0 + 1 = 49 and B-7 is 84 + 11 + 1 = 96. Cb0
// would fall one below the lowest note, and gives 0 like the empty "---".
TEST(XmWriter, NoteNames) {
    EXPECT_EQ(xmwriter::note("C-0"), 1);
    EXPECT_EQ(xmwriter::note("C-4"), 49);
    EXPECT_EQ(xmwriter::note("C#4"), 50);
    EXPECT_EQ(xmwriter::note("Db4"), 50);
    EXPECT_EQ(xmwriter::note("B-7"), 96);
    EXPECT_EQ(xmwriter::note("off"), xmwriter::keyOff);
    EXPECT_EQ(xmwriter::note("---"), 0);
    EXPECT_EQ(xmwriter::note("Cb0"), 0);
}

TEST(XmWriter, HeaderFieldsAtTheirOffsets) {
    xmwriter::Module m;
    m.title = "a title longer than twenty";
    m.channels = 6;
    m.restartPosition = 2;
    m.linear = false;
    m.tempo = 5;
    m.bpm = 157;
    // Names patterns that do not exist, as only one is added; the writer puts the orders down as
    // given.
    m.orders = {3, 1, 2};
    m.addPattern(1);
    const auto b = xmwriter::write(m);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    // The title field holds 20 bytes, so the 26 characters are cut and no terminating zero is
    // written.
    EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 37), "a title longer than ");
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(le(b, 58, 2), 0x0104u);
    // The header size counts from its own field: 60 + 276 = 336, where the first pattern starts.
    EXPECT_EQ(le(b, 60, 4), 276u);
    EXPECT_EQ(le(b, 64, 2), 3u);
    EXPECT_EQ(le(b, 66, 2), 2u);
    EXPECT_EQ(le(b, 68, 2), 6u);
    EXPECT_EQ(le(b, 70, 2), 1u);
    EXPECT_EQ(le(b, 72, 2), 0u);
    EXPECT_EQ(le(b, 74, 2), 0u);
    EXPECT_EQ(le(b, 76, 2), 5u);
    EXPECT_EQ(le(b, 78, 2), 157u);
    EXPECT_EQ(b[80], 3);
    EXPECT_EQ(b[82], 2);
    EXPECT_EQ(b[83], 0);
    // One pattern of one row, six empty cells in the compact form.
    EXPECT_EQ(b.size(), 336u + 9 + 6);
    EXPECT_EQ(le(b, 336, 4), 9u);
    EXPECT_EQ(le(b, 341, 2), 1u);
    EXPECT_EQ(le(b, 343, 2), 6u);
}

// Writes the same two cells in each form; the row data starts at 336 + 9 = 345.
TEST(XmWriter, PackingForms) {
    xmwriter::Module m;
    m.channels = 2;
    xmwriter::Pattern& p = m.addPattern(1);
    p.at(0, 0) = {49, 1, 0x40, xm::EffectSetVolume, 0x20};
    p.at(0, 1) = {0, 2, 0, xm::EffectSpeed, 0};
    auto b = xmwriter::write(m);
    // The first cell has all five values and goes out without a mask. The second starts with 0x8A:
    // bit 7 marks a mask, 0x02 announces the instrument and 0x08 the effect, so only those two
    // bytes follow.
    const std::vector<std::uint8_t> compact = {49, 1, 0x40, xm::EffectSetVolume, 0x20, 0x80 | 0x02 | 0x08, 2, 0x0F};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 345, b.end()), compact);

    m.patterns[0].packing = xmwriter::Packing::Plain;
    b = xmwriter::write(m);
    const std::vector<std::uint8_t> plain = {49, 1, 0x40, xm::EffectSetVolume, 0x20, 0, 2, 0, 0x0F, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 345, b.end()), plain);

    // Only the 9-byte pattern header remains, and its data size is 0.
    m.patterns[0].omitData = true;
    b = xmwriter::write(m);
    EXPECT_EQ(b.size(), 345u);
    EXPECT_EQ(le(b, 343, 2), 0u);
}

TEST(XmWriter, InstrumentAndSampleLayout) {
    xmwriter::Module m;
    m.channels = 1;
    // Without row data the first instrument starts at a fixed 336 + 9 = 345.
    m.addPattern(1).omitData = true;
    xmwriter::Instrument& ins = m.addInstrument();
    ins.keymap[49] = 1;
    ins.volumeEnvelope =
        xmwriter::envelope({{0, 64}, {10, 32}}, xmwriter::EnvelopeOn | xmwriter::EnvelopeSustain, 1, 0, 1);
    ins.fadeout = 0x123;
    ins.addSample({10, -10, 127, -128});
    xmwriter::Sample& wide = ins.addSample({1000, -1000}, true);
    wide.loopType = xmwriter::LoopPingPong;
    wide.loopStart = 0;
    wide.loopLength = 2;
    m.addInstrument();  // no samples: a 29-byte header
    const auto b = xmwriter::write(m);

    const std::size_t i = 345;
    EXPECT_EQ(le(b, i, 4), 263u);
    EXPECT_EQ(le(b, i + 27, 2), 2u);
    EXPECT_EQ(le(b, i + 29, 4), 40u);
    EXPECT_EQ(b[i + 33 + 49], 1);
    // Volume points start at 129 and take 4 bytes each, x before y.
    EXPECT_EQ(le(b, i + 129 + 4, 2), 10u);  // second volume point x
    EXPECT_EQ(le(b, i + 129 + 6, 2), 32u);  // and y
    EXPECT_EQ(b[i + 225], 2);               // volume points
    EXPECT_EQ(b[i + 227], 1);               // sustain
    EXPECT_EQ(b[i + 233], 3);               // volume type
    EXPECT_EQ(le(b, i + 239, 2), 0x123u);

    // Both sample headers come before any sample data, so the data starts 80 bytes after the first
    // header.
    const std::size_t s0 = i + 263, s1 = s0 + 40, data = s1 + 40;
    EXPECT_EQ(le(b, s0, 4), 4u);
    EXPECT_EQ(b[s0 + 12], 64);    // volume
    EXPECT_EQ(b[s0 + 14], 0);     // type
    EXPECT_EQ(b[s0 + 15], 128);   // panning
    EXPECT_EQ(le(b, s1, 4), 4u);  // 16-bit: bytes
    // The loop length is in bytes too: 2 frames of 16 bits make 4.
    EXPECT_EQ(le(b, s1 + 8, 4), 4u);
    // 0x10 marks 16-bit data and 0x02 the ping-pong loop.
    EXPECT_EQ(b[s1 + 14], 0x12);
    // 8-bit deltas: 10, -20, 137 (wraps to -119), -255 (wraps to 1).
    const std::vector<std::uint8_t> deltas8 = {10, 236, 137, 1};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + data, b.begin() + data + 4), deltas8);
    EXPECT_EQ(le(b, data + 4, 2), 1000u);
    // Deltas are taken between neighbouring values: -1000 - 1000 = -2000.
    EXPECT_EQ(le(b, data + 6, 2), static_cast<std::uint16_t>(-2000));
    const std::size_t next = data + 8;
    EXPECT_EQ(le(b, next, 4), 29u);
    EXPECT_EQ(b.size(), next + 29);
}

// Unpacks the data by hand, independently of the loader: a table of 16 deltas, then one 4-bit
// table index per value. The values here have the deltas 0, 1, 2, 4, -8, -1 and 64.
TEST(XmWriter, CompressedFormDecodesToTheValues) {
    xmwriter::Module m;
    m.addPattern(1).omitData = true;
    xmwriter::Sample& s = m.addInstrument().addSample({0, 1, 3, 7, -1, -2, 62});
    s.compressed = true;
    const auto b = xmwriter::write(m);
    const std::size_t sh = 336 + 9 + 263;
    EXPECT_EQ(b[sh + 17], 0xAD);
    // Counts the unpacked values, not the bytes stored.
    EXPECT_EQ(le(b, sh, 4), 7u);
    const std::size_t data = sh + 40;
    // 16 bytes of table, and seven indices at two to a byte, rounded up to 4.
    ASSERT_EQ(b.size(), data + 16 + 4);
    std::int8_t running = 0;
    std::vector<std::int16_t> decoded;
    for (std::size_t k = 0; k < 7; ++k) {
        const std::uint8_t byte = b[data + 16 + k / 2];
        // The low half of a byte comes first; the high half of the fourth byte is left unread.
        const int index = k % 2 == 0 ? byte & 15 : byte >> 4;
        running = static_cast<std::int8_t>(running + static_cast<std::int8_t>(b[data + index]));
        decoded.push_back(running);
    }
    EXPECT_EQ(decoded, s.values);
}

// Odd field values must reach the file uncorrected, so that modules with wrong headers can be
// built.
TEST(XmWriter, OverridesAreWrittenVerbatim) {
    xmwriter::Module m;
    m.headerSize = 280;
    m.songLengthField = 0;
    m.channelField = 0x0141;
    m.addPattern(1).omitData = true;
    xmwriter::Instrument& ins = m.addInstrument();
    // Four bytes more than the usual 29 without samples; the file grows to match.
    ins.headerSize = 33;
    const auto b = xmwriter::write(m);
    EXPECT_EQ(le(b, 60, 4), 280u);
    EXPECT_EQ(le(b, 64, 2), 0u);
    EXPECT_EQ(le(b, 68, 2), 0x141u);
    EXPECT_EQ(le(b, 340, 4), 9u);  // patterns begin at 60 + 280
    EXPECT_EQ(b.size(), 340u + 9 + 33);
}

}  // namespace
