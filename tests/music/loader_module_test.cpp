// The loader on modules built for the purpose: header fields, patterns, instruments, samples,
// and each way a module fails to load.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/XmWriter.h"
#include "tests/music/loader_checks.h"

namespace {

using xm::song;
using xmwriter::note;

// Tests build a module, change what they are after, and pass it to load, which writes it to bytes
// and hands them to loadImage. Song and heap limit are both global, so TearDown resets both; a
// test that lowers the limit need not restore it, even when it stops early.
class Loader : public ::testing::Test {
protected:
    void TearDown() override {
        loadertest::releaseSong();
        xm::setSongHeapLimit(xm::defaultSongHeapLimit);
    }
    bool load(const xmwriter::Module& m) { return loadImage(xmwriter::write(m)); }
    // Every load through the fixture is checked for consistency, whichever way it ends, and the
    // result goes back to the test. Tests that cut or edit the written bytes call this directly.
    bool loadImage(const std::vector<std::uint8_t>& image) {
        const bool loaded = loadertest::loadImage(image);
        if (loaded) {
            EXPECT_EQ(loadertest::songFault(), "");
        } else {
            EXPECT_EQ(song.patterns, nullptr);  // a failed load leaves nothing behind
            EXPECT_EQ(song.channelCount, 0u);
        }
        return loaded;
    }
};

// The base for most sample tests: four rows, two channels and one instrument with one sample.
// Callers then edit m.instruments[0].samples[0] before loading.
xmwriter::Module withOneSample(std::vector<std::int16_t> values, bool sixteenBit = false) {
    xmwriter::Module m;
    m.channels = 2;
    m.addPattern(4).at(0, 0) = {note("C-4"), 1, 0, 0, 0};
    m.addInstrument().addSample(std::move(values), sixteenBit);
    return m;
}

// Nothing is checked here, so call it only after a successful load of a module whose first
// instrument has a sample.
const xm::Sample& firstSample() { return *song.instruments[0].samples[0]; }

// The count may be one more than the sample's length, which takes in the guard value stored behind
// the last frame.
std::vector<std::int16_t> sampleValues(const xm::Sample& s, std::uint32_t count) {
    return std::vector<std::int16_t>(s.data(), s.data() + count);
}

TEST_F(Loader, HeaderFieldsAndStartingState) {
    xmwriter::Module m;
    m.channels = 6;
    m.orders = {0, 1, 1, 0};
    m.restartPosition = 1;
    m.linear = false;
    m.tempo = 5;
    m.bpm = 157;
    m.addPattern(64);
    m.addPattern(32);
    m.addInstrument();
    ASSERT_TRUE(load(m));
    EXPECT_EQ(song.channelCount, 6u);
    EXPECT_EQ(song.songLength, 4);
    EXPECT_EQ(song.restartPosition, 1);
    EXPECT_EQ(song.patternCount, 2);
    EXPECT_EQ(song.instrumentCount, 1);
    EXPECT_EQ(song.flags & xm::SongLinear, 0);
    EXPECT_EQ(song.defaultTempo, 5);
    EXPECT_EQ(song.defaultBpm, 157);
    EXPECT_EQ(song.orders[1], 1);
    // The list has four orders, so entry 4 is the first unused one and reads as zero.
    EXPECT_EQ(song.orders[4], 0);
    EXPECT_EQ(song.samplesPerTick, 764u);  // 120000 / 157
    EXPECT_EQ(song.globalVolume, 64);
    // The running speed starts from the header's tempo of 5, while the BPM only sets
    // samplesPerTick.
    EXPECT_EQ(song.speed, 5u);
    EXPECT_EQ(song.framesLeftInTick, 0u);
    EXPECT_EQ(song.tick, 0u);
    EXPECT_EQ(song.patternDelay, 0u);
    EXPECT_EQ(song.nextSongPosition, 0);
    EXPECT_EQ(song.nextRow, 0);
    EXPECT_EQ(song.patterns[1].rows, 32);
    for (std::uint32_t c = 0; c < 6; ++c) {
        const xm::Channel& channel = song.channels[c];
        EXPECT_EQ(channel.volume, 0);
        EXPECT_EQ(channel.panning, 0);
        EXPECT_EQ(channel.voice->stepWhole, 1u);
    }
}

TEST_F(Loader, SamplesPerTickOfBpmZero) {
    xmwriter::Module m;
    m.bpm = 0;
    m.addPattern(1);
    ASSERT_TRUE(load(m));
    // Zero cannot be a divisor; the result is the same as for a BPM of 1.
    EXPECT_EQ(song.samplesPerTick, 120000u);
}

TEST_F(Loader, OnlyTheLowBytesOfChannelsInstrumentsAndSampleCounts) {
    xmwriter::Module m;
    m.channels = 4;
    // The low byte of 0x0104 is 4, which agrees with the four channels the patterns are written
    // for. Likewise 0x0101 means one sample and 0x0302 two instruments below.
    m.channelField = 0x0104;
    m.addPattern(1);
    m.addInstrument().addSample({1, 2});
    m.addInstrument().addSample({3});
    m.instruments[1].sampleCountField = 0x0101;
    m.instrumentCountField = 0x0302;
    ASSERT_TRUE(load(m));
    EXPECT_EQ(song.channelCount, 4u);
    EXPECT_EQ(song.instrumentCount, 2);
    EXPECT_EQ(song.instruments[1].samples[0]->length, 1u);
    EXPECT_EQ(song.instruments[1].samples[1], nullptr);
}

// Bytes below 0x20 and from 0x80 up are dropped, while 0x7F stays. A zero byte is dropped like the
// others and does not end the title, so the E behind it is kept. The count of 12 takes in the
// literal's own terminator.
TEST_F(Loader, TitleKeepsPrintableBytesOnly) {
    xmwriter::Module m;
    // clang-format off
    m.title = std::string("A\x01" "B\x7F\x80" "C\xFF\x1F" "D\0E", 12);
    m.addPattern(1);
    ASSERT_TRUE(load(m));
    EXPECT_STREQ(xm::player.songTitle, "AB\x7F" "CDE");
    // clang-format on

    m.title = "exactly twenty chars";
    ASSERT_TRUE(load(m));
    // The text fills the whole 20-byte field, so songTitle needs room for a terminator after it.
    EXPECT_STREQ(xm::player.songTitle, "exactly twenty chars");
}

TEST_F(Loader, ModuleHeaderSizeSetsWherePatternsBegin) {
    xmwriter::Module m;
    m.headerSize = 300;  // 24 bytes of padding after the order list
    m.addPattern(7);
    ASSERT_TRUE(load(m));
    // Seven rows come back only if the loader goes by the header size; reading on straight after
    // the order list would take padding for a pattern header.
    EXPECT_EQ(song.patterns[0].rows, 7);
}

TEST_F(Loader, PatternCellsInEveryPackingForm) {
    for (xmwriter::Packing packing :
         {xmwriter::Packing::Compact, xmwriter::Packing::AlwaysMask, xmwriter::Packing::Plain}) {
        xmwriter::Module m;
        m.channels = 3;
        m.addInstrument();
        m.addInstrument();
        xmwriter::Pattern& p = m.addPattern(2);
        p.packing = packing;
        p.at(0, 0) = {note("C-4"), 1, 0x40, 0x0C, 0x20};
        p.at(0, 2) = {xmwriter::keyOff, 0, 0, xm::EffectSpeed, 3};
        p.at(1, 1) = {0, 2, 0x10, 0, 0};
        p.at(1, 2) = {96, 3, 0, 0, 0};  // instrument 3 of 2: dropped
        ASSERT_TRUE(load(m));
        // Cells lie row by row, so a cell's index is row * channels + channel: with three
        // channels, row 1 channel 1 is c[4] and row 1 channel 2 is c[5].
        const xm::Cell* c = song.patterns[0].cells;
        ASSERT_NE(c, nullptr);
        auto bytes = [](const xm::Cell& cell) {
            return std::vector<int>{cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter};
        };
        EXPECT_EQ(bytes(c[0]), (std::vector<int>{49, 1, 0x40, xm::EffectSetVolume, 0x20}));
        EXPECT_EQ(bytes(c[1]), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_EQ(bytes(c[2]), (std::vector<int>{97, 0, 0, xm::EffectSpeed, 3}));
        EXPECT_EQ(bytes(c[4]), (std::vector<int>{0, 2, 0x10, 0, 0}));
        // Only the instrument number is cleared; the note of the same cell survives.
        EXPECT_EQ(bytes(c[5]), (std::vector<int>{96, 0, 0, 0, 0}));
    }
}

TEST_F(Loader, MaskBitsBeyondTheFiveFieldsAreIgnored) {
    xmwriter::Module m;
    m.channels = 2;
    m.addInstrument();
    // 0xE1 has the packing bit, the note bit and two bits that stand for no field, so only the 50
    // follows it. The second mask comes to 0xFE: no note, then instrument, volume, effect and
    // parameter as 1, 2, 3, 4. Taking a byte for an extra bit would shift all that follows.
    m.addPattern(1).rawData = std::vector<std::uint8_t>{0xE1, 50, 0x80 | (0x7F & ~0x01), 1, 2, 3, 4};
    ASSERT_TRUE(load(m));
    const xm::Cell* c = song.patterns[0].cells;
    EXPECT_EQ(c[0].note, 50);
    EXPECT_EQ(c[1].note, 0);
    EXPECT_EQ(c[1].instrument, 1);
    EXPECT_EQ(c[1].volume, 2);
    EXPECT_EQ(c[1].effect, 3);
    EXPECT_EQ(c[1].parameter, 4);
}

TEST_F(Loader, PackedSizeZeroKeepsTheRowsWithoutCells) {
    // Without cell data, row counts of 0 and above 256 are accepted, though a pattern with data
    // fails to load with them.
    for (int rows : {64, 0, 300, 65535}) {
        xmwriter::Module m;
        m.orders = {0, 1};
        m.addPattern(rows).omitData = true;
        m.addPattern(3).at(2, 0).note = 5;  // still found after the empty one
        ASSERT_TRUE(load(m)) << rows;
        EXPECT_EQ(song.patterns[0].rows, rows);
        // Null cells stand for an empty pattern, so code that walks the rows has to test the
        // pointer first.
        EXPECT_EQ(song.patterns[0].cells, nullptr);
        // Row 2, channel 0, with the four channels a module has unless a test sets another number.
        EXPECT_EQ(song.patterns[1].cells[2 * 4].note, 5);
    }
}

TEST_F(Loader, OrderListNamesPatternsThatAreNotStored) {
    xmwriter::Module m;
    m.channels = 4;
    // Patterns 0 to 12 are stored and the highest order is 20, so the count becomes 21 and
    // patterns 13 to 20 are made up as blank ones of 64 rows. Unlike stored patterns without data,
    // these do have cells.
    for (int i = 0; i < 13; ++i) m.addPattern(32);
    m.orders = {0, 20, 5};
    ASSERT_TRUE(load(m));
    ASSERT_EQ(song.patternCount, 21);
    EXPECT_EQ(song.patterns[12].rows, 32);
    for (int p = 13; p <= 20; ++p) {
        ASSERT_NE(song.patterns[p].cells, nullptr) << p;
        EXPECT_EQ(song.patterns[p].rows, 64);
        const xm::Cell* cells = song.patterns[p].cells;
        for (int i = 0; i < 64 * 4; ++i) EXPECT_EQ(cells[i].note | cells[i].instrument | cells[i].effect, 0);
    }
}

TEST_F(Loader, OrdersBeyondTheSongLengthDoNotCount) {
    xmwriter::Module m;
    m.addPattern(1);
    m.orders = {0, 200};
    // With the length cut to 1, the order 200 is left over in the list. If it counted, there would
    // be 201 patterns.
    m.songLengthField = 1;
    ASSERT_TRUE(load(m));
    EXPECT_EQ(song.patternCount, 1);
}

TEST_F(Loader, MoreStoredPatternsThanTheOrdersName) {
    xmwriter::Module m;
    for (int i = 0; i < 5; ++i) m.addPattern(i + 1);
    m.orders = {1};
    ASSERT_TRUE(load(m));
    // The count is the larger of the stored patterns and the highest order plus one: here 5
    // against 2.
    EXPECT_EQ(song.patternCount, 5);
    EXPECT_EQ(song.patterns[4].rows, 5);
}

// The instrument header size decides where the next instrument begins.
TEST_F(Loader, InstrumentHeaderSizeWithoutSamples) {
    for (std::uint32_t size : {29u, 33u, 40u, 263u}) {
        xmwriter::Module m;
        m.addPattern(1);
        xmwriter::Instrument& empty = m.addInstrument();
        empty.headerSize = size;
        empty.name = "no samples";
        // The volume of 33 serves as a marker: it reads back only if the loader moved on by
        // exactly the header size of the empty instrument before it.
        m.addInstrument().addSample({5, 6, 7}).volume = 33;
        ASSERT_TRUE(load(m)) << size;
        EXPECT_EQ(song.instruments[0].samples[0], nullptr);
        ASSERT_NE(song.instruments[1].samples[0], nullptr) << size;
        EXPECT_EQ(song.instruments[1].samples[0]->volume, 33) << size;
        // Eight-bit values are widened to 16 bits by a factor of 256, so 5 is stored as 1280.
        EXPECT_EQ(sampleValues(*song.instruments[1].samples[0], 3),
                  (std::vector<std::int16_t>{5 << 8, 6 << 8, 7 << 8}));
    }
}

TEST_F(Loader, InstrumentHeaderSizeWithSamples) {
    for (std::uint32_t size : {241u, 263u, 300u}) {
        xmwriter::Module m;
        m.addPattern(1);
        xmwriter::Instrument& ins = m.addInstrument();
        ins.headerSize = size;
        // The relative note shows that the sample headers are looked for right after a header of
        // this size, and the next instrument's volume shows that the sample data were passed over
        // correctly too.
        ins.addSample({1, 2}).relativeNote = -12;
        m.addInstrument().addSample({9}).volume = 20;
        ASSERT_TRUE(load(m)) << size;
        EXPECT_EQ(song.instruments[0].samples[0]->relativeNote, -12);
        EXPECT_EQ(song.instruments[1].samples[0]->volume, 20) << size;
    }
}

TEST_F(Loader, InstrumentRecordAsTheFileHasIt) {
    xmwriter::Module m;
    m.addPattern(1);
    xmwriter::Instrument& ins = m.addInstrument();
    for (int k = 0; k < 96; ++k) ins.keymap[k] = k % 3;
    // After the flags come the sustain point 1, the loop start 0 and the loop end 2.
    ins.volumeEnvelope =
        xmwriter::envelope({{0, 64}, {4, 32}, {20, 0}}, xmwriter::EnvelopeOn | xmwriter::EnvelopeLoop, 1, 0, 2);
    ins.panningEnvelope = xmwriter::envelope({{0, 32}}, xmwriter::EnvelopeOn);  // one point: off
    ins.vibratoType = 2;
    ins.vibratoSweep = 10;
    ins.vibratoDepth = 7;
    ins.vibratoRate = 40;
    ins.fadeout = 0x300;
    for (int i = 0; i < 3; ++i) ins.addSample({static_cast<std::int16_t>(i)});
    ASSERT_TRUE(load(m));
    const xm::Instrument& r = song.instruments[0];
    EXPECT_EQ(r.keymap[95], 95 % 3);
    EXPECT_EQ(r.volumeEnvelope[1].x, 4);
    EXPECT_EQ(r.volumeEnvelope[1].y, 32);
    EXPECT_EQ(r.volumeEnvelope[2].x, 20);
    EXPECT_EQ(r.volumePoints, 3);
    EXPECT_EQ(r.volumeSustain, 1);
    EXPECT_EQ(r.volumeLoopEnd, 2);
    EXPECT_EQ(r.volumeType, xm::EnvelopeOn | xm::EnvelopeLoop);
    EXPECT_EQ(r.panningPoints, 1);
    // Fewer than two points switch the envelope off by clearing its type, while the point count
    // stays at 1.
    EXPECT_EQ(r.panningType, 0);
    EXPECT_EQ(r.vibratoType, 2);
    EXPECT_EQ(r.vibratoSweep, 10);
    EXPECT_EQ(r.vibratoDepth, 7);
    EXPECT_EQ(r.vibratoRate, 40);
    // The fadeout is doubled on loading: 0x300 becomes 0x600.
    EXPECT_EQ(r.fadeout, 0x600);
    EXPECT_NE(r.samples[2], nullptr);
    // The slot behind the last sample is null.
    EXPECT_EQ(r.samples[3], nullptr);
    EXPECT_EQ(r.samples[2]->data()[0], 2 << 8);
}

// Counts above 12 stay as the file says; the player clamps where it indexes the points.
TEST_F(Loader, EnvelopePointCountsAreKeptAsStored) {
    xmwriter::Module m;
    m.addPattern(1);
    xmwriter::Instrument& ins = m.addInstrument();
    ins.volumeEnvelope = xmwriter::envelope({{0, 64}, {1, 0}}, xmwriter::EnvelopeOn);
    ins.volumeEnvelope.pointCountField = 200;
    ins.addSample({1});
    ASSERT_TRUE(load(m));
    EXPECT_EQ(song.instruments[0].volumePoints, 200);
    // The type is kept because 200 is more than one point, unlike the single-point envelope in the
    // test above.
    EXPECT_EQ(song.instruments[0].volumeType, xm::EnvelopeOn);
}

TEST_F(Loader, InstrumentWithoutSamplesKeepsAnEmptyRecord) {
    xmwriter::Module m;
    m.addPattern(1);
    xmwriter::Instrument& ins = m.addInstrument();
    ins.headerSize = 263;  // the whole header is there, but without samples it is not read
    ins.fadeout = 100;
    ins.keymap[0] = 5;
    ASSERT_TRUE(load(m));
    // Both fields were written with other values, so the zeros show that the record was left
    // cleared.
    EXPECT_EQ(song.instruments[0].fadeout, 0);
    EXPECT_EQ(song.instruments[0].keymap[0], 0);
}

TEST_F(Loader, EightAndSixteenBitDeltas) {
    // Samples are stored as differences that wrap at 8 bits: from 127 to -128 the step is -255,
    // stored as 1. The sums must wrap the same way before they are widened.
    ASSERT_TRUE(load(withOneSample({0, 100, -100, 127, -128, 1})));
    // The seventh value is the guard behind six frames, zero without a loop. Negative values are
    // multiplied because shifting them left is undefined before C++20.
    EXPECT_EQ(sampleValues(firstSample(), 7),
              (std::vector<std::int16_t>{0, 100 << 8, -100 * 256, 127 << 8, -128 * 256, 1 << 8, 0}));
    EXPECT_EQ(firstSample().is16Bit, 0);

    // Here the differences wrap at 16 bits: from 32767 to -32768 the stored step is 1.
    ASSERT_TRUE(load(withOneSample({0, 32767, -32768, 12345, -1}, true)));
    EXPECT_EQ(sampleValues(firstSample(), 5), (std::vector<std::int16_t>{0, 32767, -32768, 12345, -1}));
    EXPECT_EQ(firstSample().length, 5u);
    EXPECT_EQ(firstSample().is16Bit, 1);
}

TEST_F(Loader, SampleHeaderFields) {
    xmwriter::Module m = withOneSample({1, 2, 3, 4});
    xmwriter::Sample& s = m.instruments[0].samples[0];
    s.volume = 48;
    s.finetune = -16;
    s.panning = 200;
    s.relativeNote = 24;
    // The header's reserved byte is kept as the compression field. A 7 does not mark packed data,
    // so the sample still loads as plain differences.
    s.reservedField = 7;
    ASSERT_TRUE(load(m));
    EXPECT_EQ(firstSample().volume, 48);
    EXPECT_EQ(firstSample().finetune, -16);
    EXPECT_EQ(firstSample().panning, 200);
    EXPECT_EQ(firstSample().relativeNote, 24);
    EXPECT_EQ(firstSample().compression, 7);
}

TEST_F(Loader, SixteenBitSampleOfAnOddByteCount) {
    xmwriter::Module m = withOneSample({}, true);
    xmwriter::Sample& s = m.instruments[0].samples[0];
    // The field counts bytes: 1001 of them make 500 whole frames. The first difference is 0x1234,
    // low byte first, and the rest are zero, so every frame holds 0x1234.
    s.lengthField = 1001;
    s.rawData = std::vector<std::uint8_t>(1001, 0);
    (*s.rawData)[0] = 0x34;
    (*s.rawData)[1] = 0x12;
    (*s.rawData)[1000] = 0x77;  // the odd byte belongs to no frame
    m.instruments.push_back({});
    m.instruments[1].addSample({9}).volume = 11;
    ASSERT_TRUE(load(m));
    EXPECT_EQ(firstSample().length, 500u);
    EXPECT_EQ(firstSample().data()[499], 0x1234);
    // The guard stays zero; had the odd byte been decoded as well, it would show up here.
    EXPECT_EQ(firstSample().data()[500], 0);
    // The sample data are taken as 1000 bytes; the odd byte is read as the next instrument's start.
    EXPECT_EQ(song.instruments[1].samples[0], nullptr);
}

// The loop values go into the file as given, and the want fields are what the loaded sample must
// hold. The samples are 8-bit, so bytes and frames are the same number.
struct LoopCase {
    const char* what;
    std::uint32_t frames, loopStart, loopLength;
    std::uint8_t type;
    std::uint32_t wantStart, wantLength;
    std::uint8_t wantType;
};

TEST_F(Loader, LoopNormalisation) {
    // A sample that ends up without a loop gets start 0, its full length and type 0. A loop that
    // runs past the end is cut to frames - start, as 10 - 6 = 4. In 32 bits 3 + 0xFFFFFFFF wraps
    // to 2, so a test on that sum would take the huge loop for one that fits.
    const LoopCase cases[] = {
        {"forward inside", 10, 2, 5, 1, 2, 5, 1},
        {"ping-pong to the end", 10, 4, 6, 2, 4, 6, 2},
        {"no loop type", 10, 2, 5, 0, 0, 10, 0},
        {"loop length 0", 10, 2, 0, 1, 0, 10, 0},
        {"length beyond the end is cut", 10, 6, 100, 1, 6, 4, 1},
        {"start beyond the length", 10, 20, 5, 1, 0, 10, 0},
        {"start at the length", 10, 10, 5, 2, 0, 10, 0},
        {"huge length does not wrap", 10, 3, 0xFFFFFFFF, 1, 3, 7, 1},
        {"type 3 kept", 10, 0, 4, 3, 0, 4, 3},
        {"empty sample", 0, 0, 4, 1, 0, 0, 0},
    };
    for (const LoopCase& c : cases) {
        xmwriter::Module m = withOneSample(std::vector<std::int16_t>(c.frames, 3));
        xmwriter::Sample& s = m.instruments[0].samples[0];
        s.loopStartField = c.loopStart;
        s.loopLengthField = c.loopLength;
        s.loopType = c.type;
        ASSERT_TRUE(load(m)) << c.what;
        EXPECT_EQ(firstSample().length, c.frames) << c.what;
        EXPECT_EQ(firstSample().loopStart, c.wantStart) << c.what;
        EXPECT_EQ(firstSample().loopLength, c.wantLength) << c.what;
        EXPECT_EQ(firstSample().loopType, c.wantType) << c.what;
    }
}

TEST_F(Loader, SixteenBitLoopPointsAreHalved) {
    xmwriter::Module m = withOneSample(std::vector<std::int16_t>(8, 1), true);
    xmwriter::Sample& s = m.instruments[0].samples[0];
    s.loopType = xmwriter::LoopForward;
    s.loopStartField = 5;   // bytes: frame 2
    // Start and length are halved separately and rounded down, so 5 gives 2 and 9 gives 4.
    s.loopLengthField = 9;  // bytes: 4 frames
    ASSERT_TRUE(load(m));
    EXPECT_EQ(firstSample().loopStart, 2u);
    EXPECT_EQ(firstSample().loopLength, 4u);
}

// The value at loopStart + loopLength is replaced: by the loop's first value for a forward loop,
// by its last for a ping-pong loop. With start 1 and length 3 that is index 4, where the 50 gives
// way to 20 or 40. A loop that reaches the sample's end needs storage for one value more than its
// length.
TEST_F(Loader, GuardValueBehindTheLoopEnd) {
    const std::vector<std::int16_t> values = {10, 20, 30, 40, 50, 60};
    struct {
        std::uint8_t type;
        std::uint32_t start, length;
        std::int16_t guard;
        std::uint32_t at;
    } cases[] = {
        {xmwriter::LoopForward, 1, 3, 20 << 8, 4},   // data[4] = data[1]
        {xmwriter::LoopPingPong, 1, 3, 40 << 8, 4},  // data[4] = data[3]
        {xmwriter::LoopForward, 2, 4, 30 << 8, 6},   // loop to the end: data[6] = data[2]
        {xmwriter::LoopNone, 0, 0, 0, 6},            // no loop: what decoding left
    };
    for (const auto& c : cases) {
        xmwriter::Module m = withOneSample(values);
        xmwriter::Sample& s = m.instruments[0].samples[0];
        s.loopType = c.type;
        s.loopStart = c.start;
        s.loopLength = c.length;
        ASSERT_TRUE(load(m));
        EXPECT_EQ(firstSample().data()[c.at], c.guard) << int(c.type) << " " << c.start;
        // The last frame is unchanged in every case, so no more than the single guard value is
        // written.
        EXPECT_EQ(firstSample().data()[5], 60 << 8);
    }
}

TEST_F(Loader, CompressedSamples) {
    const std::vector<std::int16_t> even = {0, 1, 3, 7, 15, 31, -1, -2};
    // Seven values need four packed bytes, the same as eight. Rounding down to three would start
    // the next instrument one byte early.
    std::vector<std::int16_t> odd = {4, 8, 16, 32, 0, -64, -60};
    for (const auto& values : {even, odd}) {
        xmwriter::Module m = withOneSample(values);
        xmwriter::Sample& s = m.instruments[0].samples[0];
        s.compressed = true;
        m.instruments.push_back({});
        m.instruments[1].addSample({77});  // found right after the packed bytes
        ASSERT_TRUE(load(m));
        // This value in the reserved byte marks the data as packed.
        EXPECT_EQ(firstSample().compression, 0xAD);
        std::vector<std::int16_t> want;
        for (std::int16_t v : values) want.push_back(static_cast<std::int16_t>(v * 256));
        EXPECT_EQ(sampleValues(firstSample(), static_cast<std::uint32_t>(values.size())), want);
        EXPECT_EQ(song.instruments[1].samples[0]->data()[0], 77 << 8);
    }
}

TEST_F(Loader, CompressedOddLengthLeavesTheLastNibbleAsGuard) {
    xmwriter::Module m = withOneSample({});
    xmwriter::Sample& s = m.instruments[0].samples[0];
    s.reservedField = 0xAD;
    s.lengthField = 3;
    // Packed data open with a table of 16 differences, and each nibble after it picks one, the low
    // nibble first. Entry 1 is +5 and entry 2 is -3, so 0x11 and 0x21 give 5, 10, 15 and 12.
    std::vector<std::uint8_t> raw(16, 0);
    raw[1] = 5;
    raw[2] = static_cast<std::uint8_t>(-3);
    raw.push_back(0x11);  // +5, +5
    raw.push_back(0x21);  // +5, then -3 into the guard
    s.rawData = raw;
    ASSERT_TRUE(load(m));
    // Three frames take two bytes, which hold four nibbles. The spare one is decoded too, and with
    // no loop to replace it its value stays as the guard.
    EXPECT_EQ(sampleValues(firstSample(), 4), (std::vector<std::int16_t>{5 << 8, 10 << 8, 15 << 8, 12 << 8}));
}

TEST_F(Loader, LongestSampleLoadsAndOneFrameMoreFails) {
    xmwriter::Module m = withOneSample({});
    xmwriter::Sample& s = m.instruments[0].samples[0];
    s.sixteenBit = true;
    // The length is in bytes, so the longest 16-bit sample has 4194303 frames in 8388606 bytes.
    s.lengthField = ((1u << 22) - 1) * 2;
    s.rawData = std::vector<std::uint8_t>{0x10, 0x00};  // the rest is cut off: a flat tail
    ASSERT_TRUE(load(m));
    EXPECT_EQ(firstSample().length, (1u << 22) - 1);
    EXPECT_EQ(firstSample().data()[(1u << 22) - 2], 0x10);

    s.lengthField = (1u << 22) * 2;
    EXPECT_FALSE(load(m));
}

TEST_F(Loader, TruncatedSampleDataLeavesAFlatTail) {
    xmwriter::Module m = withOneSample({10, 20, 30, 40});
    std::vector<std::uint8_t> image = xmwriter::write(m);
    // The sample data are the last thing in the image, so this removes the final two differences.
    // Missing bytes read as zero, and a zero difference repeats the value before it: 20 stays 20.
    image.resize(image.size() - 2);
    ASSERT_TRUE(loadImage(image));
    EXPECT_EQ(sampleValues(firstSample(), 4), (std::vector<std::int16_t>{10 << 8, 20 << 8, 20 << 8, 20 << 8}));
}

TEST_F(Loader, ModuleWithoutInstruments) {
    xmwriter::Module m;
    m.addPattern(2).at(0, 0) = {note("C-4"), 1, 0, 0, 0};
    ASSERT_TRUE(load(m));
    EXPECT_EQ(song.instrumentCount, 0);
    EXPECT_EQ(song.patterns[0].cells[0].note, 49);
    // The cell names instrument 1 of none, so the number is dropped just as one above the count
    // is.
    EXPECT_EQ(song.patterns[0].cells[0].instrument, 0);
}

TEST_F(Loader, Failures) {
    struct Case {
        const char* what;
        // Each entry changes one thing in a good module. The lambdas capture nothing, which lets
        // them convert to this plain function pointer.
        void (*spoil)(xmwriter::Module&);
    };
    // clang-format off
    const Case cases[] = {
        {"song length 0", [](xmwriter::Module& m) { m.songLengthField = 0; }},
        {"song length 257", [](xmwriter::Module& m) { m.songLengthField = 257; }},
        {"no patterns", [](xmwriter::Module& m) { m.patternCountField = 0; }},
        {"no channels", [](xmwriter::Module& m) { m.channelField = 0; }},
        {"65 channels", [](xmwriter::Module& m) { m.channelField = 65; }},
        {"low byte of 0x100 channels", [](xmwriter::Module& m) { m.channelField = 0x100; }},
        {"pattern of 0 rows",
         [](xmwriter::Module& m) {
             m.patterns[1].rows = 0;
             // The data byte matters: a pattern of 0 rows without any packed data loads.
             m.patterns[1].rawData = std::vector<std::uint8_t>{0x80};
         }},
        {"pattern of 257 rows", [](xmwriter::Module& m) { m.patterns[1].rows = 257; }},
        {"17 samples", [](xmwriter::Module& m) { m.instruments[1].samples.resize(17); }},
        {"sample header of 41 bytes", [](xmwriter::Module& m) { m.instruments[1].sampleHeaderSize = 41; }},
        {"sample of 2^22 frames",
         [](xmwriter::Module& m) { m.instruments[1].samples[0].lengthField = 1u << 22; }},
        {"16-bit sample of 2^22 frames",
         [](xmwriter::Module& m) {
             m.instruments[1].samples[0].sixteenBit = true;
             // In 16-bit form 2^23 bytes are 2^22 frames, the same limit as in the case before.
             m.instruments[1].samples[0].lengthField = 1u << 23;
         }},
    };
    // clang-format on
    auto good = [] {
        xmwriter::Module m;
        m.channels = 3;
        m.orders = {0, 1};
        m.addPattern(64);
        m.addPattern(8).at(7, 2) = {note("A-4"), 2, 0, 0, 0};
        m.addInstrument();
        m.addInstrument().addSample({1, 2, 3});
        return m;
    };
    // The unspoiled module has to load first, or the failures below would prove nothing about the
    // change each case makes.
    ASSERT_TRUE(load(good()));
    for (const Case& c : cases) {
        xmwriter::Module m = good();
        c.spoil(m);
        EXPECT_FALSE(load(m)) << c.what;
    }
    // The limits themselves load.
    xmwriter::Module m = good();
    // Every value here is the highest allowed: 64 channels, 256 rows, 16 samples, sample headers
    // of 40 bytes and 256 orders. One more of each is too many.
    m.channels = 64;
    m.patterns[1].rows = 256;
    m.instruments[1].samples.resize(16);
    m.instruments[1].sampleHeaderSize = 40;
    m.orders.assign(256, 1);
    EXPECT_TRUE(load(m));
    m.patterns[1].rows = 1;
    m.instruments[1].sampleHeaderSize = 20;  // short headers: the rest reads as zero
    EXPECT_TRUE(load(m));
}

TEST_F(Loader, ShortSampleHeadersReadAsFarAsTheyGo) {
    xmwriter::Module m = withOneSample({1, 2, 3, 4});
    // Three fields of four bytes and one of one byte make 13. Finetune, loop type and panning lie
    // behind them and read as zero, so the 99 written below never arrives.
    m.instruments[0].sampleHeaderSize = 13;  // length, loop, volume
    m.instruments[0].samples[0].volume = 50;
    m.instruments[0].samples[0].panning = 99;
    ASSERT_TRUE(load(m));
    EXPECT_EQ(firstSample().length, 4u);
    EXPECT_EQ(firstSample().volume, 50);
    EXPECT_EQ(firstSample().panning, 0);
}

TEST_F(Loader, AllocationFailureFails) {
    // The frames alone take 2000000 bytes, a little under the first limit of 2097152. What else
    // the heap needs has to push the load over it, so a slightly smaller sample could make the
    // first load succeed.
    xmwriter::Module m = withOneSample(std::vector<std::int16_t>(1000000, 1));  // 2 MB widened
    xm::setSongHeapLimit(std::size_t(2) << 20);
    EXPECT_FALSE(load(m));
    // The limit holds for a load that failed halfway as well.
    EXPECT_LE(xm::songHeapBytes(), std::size_t(2) << 20);
    xm::setSongHeapLimit(std::size_t(4) << 20);
    EXPECT_TRUE(load(m));
}

TEST_F(Loader, SourcesThatDoNotOpen) {
    EXPECT_FALSE(loadertest::loadPath("/nonexistent/module.xm"));
    // On Linux a directory can be opened for reading and only the read fails, so a successful open
    // is not enough to go by.
    EXPECT_FALSE(loadertest::loadPath("/tmp"));
    EXPECT_EQ(song.patterns, nullptr);
    // The steps are made by hand here because this source is neither an image nor a path: the heap
    // first, then the source, the load, and the source closed even though the load failed.
    xm::createSongHeap();
    // The pointer carries a plain resource number and must not be dereferenced.
    xm::selectSource(reinterpret_cast<const void*>(std::uintptr_t(4242)), 0, 0);  // no such resource
    EXPECT_FALSE(xm::loadModule());
    xm::closeSource();
}

TEST_F(Loader, EmptyOrTinyImagesFail) {
    EXPECT_FALSE(loadImage({}));
    // A hundred bytes reach the song length and channel count, but both are zero, and either one
    // alone makes a load fail.
    EXPECT_FALSE(loadImage(std::vector<std::uint8_t>(100, 0)));
}

// Each load replaces the song; nothing of the one before stays.
TEST_F(Loader, SecondLoadStartsFromNothing) {
    xmwriter::Module big = withOneSample({1, 2, 3});
    big.channels = 8;
    // Together with the instrument from withOneSample this makes four.
    for (int i = 0; i < 3; ++i) big.addInstrument();
    ASSERT_TRUE(load(big));
    xmwriter::Module small;
    small.channels = 1;
    small.addPattern(1);
    // The test does not release the first song itself, so leftovers would show in the counts
    // below.
    ASSERT_TRUE(load(small));
    EXPECT_EQ(song.instrumentCount, 0);
    EXPECT_EQ(song.channelCount, 1u);
}

}  // namespace

namespace {

// Short forward loops get their copies at load time, whole loops to at least unrolledMinimum
// frames and the guard behind, exactly the loop's values; other loops get none.
TEST_F(Loader, ShortForwardLoopsAreUnrolledToWholeCopiesOfTheLoop) {
    struct Case {
        std::uint8_t loopType;
        std::uint32_t loopStart, loopLength;
        // The smallest multiple of the loop length that is at least 1024: 37 goes in 28 times for
        // 1036, and 1023 needs two copies for 2046. A loop of 1024 is long enough already and gets
        // none.
        std::uint32_t unrolledFrames;  // 0: none
    };
    // clang-format off
    const Case cases[] = {{xmwriter::LoopForward, 5, 37, 1036},   {xmwriter::LoopForward, 0, 1, 1024},
                          {xmwriter::LoopForward, 1000, 1023, 2046}, {xmwriter::LoopForward, 0, 1024, 0},
                          {xmwriter::LoopPingPong, 5, 37, 0},     {xmwriter::LoopNone, 5, 37, 0}};
    // clang-format on
    std::vector<std::int16_t> values(3000);
    // The values stay within -127 to 127, so they fit 8 bits, and they repeat only after 255
    // frames. Neighbours therefore differ, and a copy that is off by one frame does not match.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::int16_t(i * 7919 % 255 - 127);
    for (const Case& c : cases) {
        xmwriter::Module m = withOneSample(values);
        xmwriter::Sample& s = m.instruments[0].samples[0];
        s.loopType = c.loopType;
        s.loopStart = c.loopStart;
        s.loopLength = c.loopLength;
        ASSERT_TRUE(load(m));
        const xm::Sample& loaded = firstSample();
        EXPECT_EQ(loaded.unrolledFrames, c.unrolledFrames) << c.loopStart << "+" << c.loopLength;
        ASSERT_EQ(loaded.unrolled != nullptr, c.unrolledFrames != 0);
        // The bound is inclusive to reach the guard: 1036 is a multiple of 37, so the value behind
        // the copies must equal the loop's first one, data[5]. Without copies the null pointer
        // ends the loop before anything is read.
        for (std::uint32_t i = 0; i <= c.unrolledFrames && loaded.unrolled; ++i)
            ASSERT_EQ(loaded.unrolled[i], loaded.data()[c.loopStart + i % c.loopLength]) << "copy value " << i;
    }
}

}  // namespace
