// Notes and instruments: periods, the keymap, missing instruments and samples, tone portamento
// with an instrument byte, key off and fadeout, sample offsets, and whatever bytes a module holds.
#include <cstddef>
#include <random>

#include "sequencer_fixture.h"

namespace {

using seqtest::cell;
using seqtest::channel;
using seqtest::LoadedSong;
using xmwriter::Module;

// The note byte as a pattern cell stores it, counted from 1. Channel fields and amigaPeriod()
// count from 0, so the same note appears as 48 in the checks below.
constexpr std::uint8_t C4 = 49;
constexpr std::uint8_t D4 = 51;

// Needs no song: the function is called with a zero-based note and a bare sample, of which only
// the finetune is set. An octave halves the period, so note 0 has 16 times the 1712 of note 48,
// and note 96 a sixteenth of it. A finetune step is 1/128 of the way to the neighbouring semitone.
TEST(Periods, AmigaPeriodsOfTheTableEnds) {
    xm::Sample s{};
    EXPECT_EQ(xm::amigaPeriod(48, s), 1712);
    EXPECT_EQ(xm::amigaPeriod(0, s), 27392);
    EXPECT_EQ(xm::amigaPeriod(96, s), 107);
    s.finetune = 64;
    EXPECT_EQ(xm::amigaPeriod(48, s), 1664);  // halfway to 1616
    s.finetune = -64;
    EXPECT_EQ(xm::amigaPeriod(48, s), 1763);  // halfway to 1814
    s.finetune = 127;
    EXPECT_EQ(xm::amigaPeriod(48, s), 1617);  // 1712 - 95.25, toward zero
}

// One note and the period it should get. The relative note and finetune go into the sample, the
// note byte into the pattern cell.
struct PeriodCase {
    bool linear;
    std::uint8_t note;
    std::int8_t finetune;
    std::int8_t relativeNote;
    // The zero-based note plus the relative note, kept in a byte and so wrapping: note byte 1 with
    // relative note -128 is 0 - 128, stored as 128.
    std::uint8_t realNote;
    // May be zero or negative at the extremes. Real note 222 with linear periods gives 7680 - 64 *
    // 222 = -6528.
    std::int32_t period;
};

// Linear periods follow 7680 - 64 * realNote - finetune / 2, with the half taken toward zero:
// finetune -15 gives 4608 + 7 = 4615, and 15 gives 4601. The cases run through the real sequencer,
// so they also cover the step the voice derives from the period.
TEST(Periods, NotesWithFinetuneAndRelativeNote) {
    // clang-format off
    const PeriodCase cases[] = {
        {true, C4, 0, 0, 48, 4608},      {true, C4, -16, 0, 48, 4616},     {true, C4, 15, 0, 48, 4601},
        {true, C4, -15, 0, 48, 4615},    {true, C4, 0, 12, 60, 3840},      {true, C4, 0, -48, 0, 7680},
        {true, 96, 0, 127, 222, -6528},  {true, 1, 0, -128, 128, -512},    {false, C4, 0, 0, 48, 1712},
        {false, C4, 64, 0, 48, 1664},    {false, C4, -64, 0, 48, 1763},    {false, 1, 0, 0, 0, 27392},
        {false, C4, 0, 12, 60, 856},     {false, 96, 0, 127, 222, 0},      {false, 1, -128, -128, 128, 18},
    };
    // clang-format on
    for (const PeriodCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.linear ? "linear " : "amiga ") << int(k.note) << " ft "
                                          << int(k.finetune) << " rel " << int(k.relativeNote));
        Module m = seqtest::oneChannel();
        m.linear = k.linear;
        m.instruments[0].samples[0].finetune = k.finetune;
        m.instruments[0].samples[0].relativeNote = k.relativeNote;
        m.patterns[0].at(0, 0) = cell(k.note, 1);
        LoadedSong loaded(m);
        ASSERT_TRUE(loaded.loaded());
        ASSERT_TRUE(xm::advanceTick());
        EXPECT_EQ(channel().realNote, k.realNote);
        EXPECT_EQ(channel().notePeriod, k.period);
        // With no portamento in the cell, the playing period equals the note's own period from the
        // first tick.
        EXPECT_EQ(channel().period, k.period);
        const xm::Voice& v = *channel().voice;
        // Whatever the period, even 0 or below, the voice must move forward, and by fewer than 32
        // whole frames at a time.
        EXPECT_GT(v.stepWhole | v.stepFraction, 0u);
        EXPECT_LT(v.stepWhole, 32u);
    }
}

// Instrument 1 maps C-3 to its sample and C-4 to `slot`.
Module keymapModule(std::uint8_t slot) {
    // The keymap is indexed by the zero-based note, so entry 48 is C-4. C-3 keeps its entry from
    // the base module and plays the real sample, which gives the second row a sounding voice to
    // replace.
    Module m = seqtest::oneChannel();
    m.instruments[0].keymap[48] = slot;
    m.patterns[0].at(0, 0) = cell(C4 - 12, 1);
    m.patterns[0].at(1, 0) = cell(C4, 1);
    return m;
}

// The instrument has one sample, in slot 0, so none of these numbers names one. The channel must
// fall back to emptySample and not follow a missing pointer.
TEST(Notes, KeymapNamingAnEmptySlotPlaysTheEmptySample) {
    for (std::uint8_t slot : {1, 15, 16, 200}) {
        SCOPED_TRACE(int(slot));
        LoadedSong loaded(keymapModule(slot));
        ASSERT_TRUE(loaded.loaded());
        // Six ticks are the whole first row at speed 6, so the next tick starts the C-4.
        for (int t = 0; t < 6; ++t) ASSERT_TRUE(xm::advanceTick());
        // Kept now because the next note takes another voice, after which the channel no longer
        // leads to this one.
        xm::Voice* first = channel().voice;
        const xm::Sample* real = first->sample;
        ASSERT_NE(real, nullptr);
        ASSERT_NE(real, &xm::emptySample);
        ASSERT_TRUE(xm::advanceTick());
        EXPECT_EQ(&xm::channelSample(channel()), &xm::emptySample);
        // The voice that sounded fades out; the new one plays nothing.
        EXPECT_NE(channel().voice, first);
        EXPECT_EQ(channel().voice->sample, &xm::emptySample);
        EXPECT_EQ(first->sample, real);
        // The old voice keeps its sample while its volume and both targets go to zero, so it can
        // ramp down without a break.
        EXPECT_EQ(first->volume, 0);
        EXPECT_EQ(first->leftTarget + first->rightTarget, 0);
    }
}

// Shows that an instrument number with nothing behind it is kept in the channel, zero-based (9
// becomes 8), while looking it up gives null and the voice gets the empty sample at volume 0.
TEST(Notes, NotesOfAMissingInstrumentAreSilent) {
    Module m = seqtest::oneChannel();
    m.patterns[0].at(0, 0) = cell(C4, 1);
    LoadedSong loaded(m);
    ASSERT_TRUE(loaded.loaded());
    xm::song.patterns[0].cells[0].instrument = 9;  // the loader would have cleared it
    ASSERT_TRUE(xm::advanceTick());
    EXPECT_EQ(channel().instrument, 8);
    EXPECT_EQ(xm::channelInstrument(channel()), nullptr);
    EXPECT_EQ(channel().voice->sample, &xm::emptySample);
    EXPECT_EQ(channel().voice->volume, 0);
}

// Volume column, volume slide, key off and envelope position all run here with no instrument to
// work on. The column sets the volume to 48, so the silence comes from the missing instrument and
// not from the volume.
TEST(Notes, ModuleWithoutInstrumentsPlaysSilently) {
    Module m = seqtest::oneChannel();
    m.instruments.clear();
    m.patterns[0].at(0, 0) = cell(C4, 1, 0x40, xm::EffectVolumeSlide, 0x0F);
    m.patterns[0].at(1, 0) = cell(97, 0, 0, xm::EffectEnvelopePosition, 0x10);
    LoadedSong loaded(m);
    ASSERT_TRUE(loaded.loaded());
    for (int t = 0; t < 20; ++t) {
        ASSERT_TRUE(xm::advanceTick());
        EXPECT_EQ(channel().voice->volume, 0);
    }
}

// In a tone portamento row the instrument byte only resets volume and fadeout, and does so from
// the instrument already playing. Row 0 lowers the volume to 32 to make that reset visible, and
// instrument 2 has volume 10 so that taking its value by mistake would show.
TEST(Notes, TonePortamentoWithAnInstrumentByteResetsTheOldInstrument) {
    Module m = seqtest::oneChannel();
    xmwriter::Instrument& quiet = m.addInstrument();
    quiet.addSample(std::vector<std::int16_t>(64, 50)).volume = 10;
    m.patterns[0].at(0, 0) = cell(C4, 1, 0, xm::EffectSetVolume, 0x20);
    m.patterns[0].at(1, 0) = cell(D4, 2, 0, xm::EffectTonePortamento, 0x10);
    LoadedSong loaded(m);
    ASSERT_TRUE(loaded.loaded());
    for (int t = 0; t < 6; ++t) ASSERT_TRUE(xm::advanceTick());
    ASSERT_EQ(channel().volume, 32);
    xm::Voice* voice = channel().voice;
    // Tick 0 of row 1. The target is set, but the period is still 4608, as the portamento moves
    // only on later ticks.
    ASSERT_TRUE(xm::advanceTick());
    EXPECT_EQ(channel().instrument, 0);  // not the instrument byte's
    EXPECT_EQ(channel().note, 48);       // not the note byte's
    EXPECT_EQ(channel().volume, 64);     // the sample volume of instrument 1
    EXPECT_EQ(channel().fadeoutVolume, 65536);
    EXPECT_EQ(channel().period, 4608);
    EXPECT_EQ(channel().portamentoTarget, 4480);
    EXPECT_EQ(channel().voice, voice);  // no new note
}

// One way of releasing a note, placed on row 1 after a C-4 on row 0.
struct KeyOffCase {
    const char* name;
    xmwriter::Cell release;
    bool envelope;
    std::vector<int> outputs;   // volume envelope output, rows 0 and 1
    std::vector<int> fadeouts;  // fadeout volume, rows 0 and 1
};

TEST(Notes, KeyOffWithAndWithoutVolumeEnvelope) {
    // The first row with the envelope: it falls 8 a tick from 64 and waits at its sustain point,
    // 32.
    const std::vector<int> held = {64, 56, 48, 40, 32, 32};
    const std::vector<int> full(6, 65536);
    // clang-format off
    const KeyOffCase cases[] = {
        {"97 with envelope", cell(97), true, {32, 24, 16, 8, 0, 0}, {63536, 61536, 59536, 57536, 55536, 53536}},
        {"K with envelope", cell(0, 0, 0, xm::EffectKeyOff, 0x00), true, {32, 24, 16, 8, 0, 0},
         {63536, 61536, 59536, 57536, 55536, 53536}},
        {"note 255 with envelope", cell(255), true, {32, 24, 16, 8, 0, 0}, {63536, 61536, 59536, 57536, 55536, 53536}},
        {"97 without envelope", cell(97), false, {0, 0, 0, 0, 0, 0}, {63536, 61536, 59536, 57536, 55536, 53536}},
        {"K without envelope", cell(0, 0, 0, xm::EffectKeyOff, 0xFF), false, {0, 0, 0, 0, 0, 0},
         {63536, 61536, 59536, 57536, 55536, 53536}},
    };
    // clang-format on
    for (const KeyOffCase& k : cases) {
        SCOPED_TRACE(k.name);
        Module m = seqtest::oneChannel();
        // Point 1, at tick 4, is the sustain point. After the release the output falls on from
        // there: 32, 24, 16, 8, 0.
        if (k.envelope) {
            m.instruments[0].volumeEnvelope =
                xmwriter::envelope({{0, 64}, {4, 32}, {8, 0}}, xmwriter::EnvelopeOn | xmwriter::EnvelopeSustain, 1);
        }
        // The fadeout volume drops by twice this number on each tick from the release on: 65536,
        // then 63536, 61536 and so on.
        m.instruments[0].fadeout = 1000;
        m.patterns[0].at(0, 0) = cell(C4, 1);
        m.patterns[0].at(1, 0) = k.release;
        LoadedSong loaded(m);
        ASSERT_TRUE(loaded.loaded());
        std::vector<int> outputs, fadeouts;
        for (int t = 0; t < 12; ++t) {
            ASSERT_TRUE(xm::advanceTick());
            outputs.push_back(channel().volumeEnvelopeOutput);
            fadeouts.push_back(channel().fadeoutVolume);
        }
        // The values held by the case describe the second row, so the first row's are put in
        // front: the held envelope, or a constant 64 without one.
        std::vector<int> expectedOutputs = k.envelope ? held : std::vector<int>(6, 64);
        expectedOutputs.insert(expectedOutputs.end(), k.outputs.begin(), k.outputs.end());
        std::vector<int> expectedFadeouts = full;
        expectedFadeouts.insert(expectedFadeouts.end(), k.fadeouts.begin(), k.fadeouts.end());
        EXPECT_EQ(outputs, expectedOutputs);
        EXPECT_EQ(fadeouts, expectedFadeouts);
        // The fadeout has only come down to 53536 by now, so it is the envelope output of 0 that
        // silences the voice.
        EXPECT_EQ(channel().voice->volume, 0);
    }
}

TEST(Notes, FadeoutStopsAtZeroAndSilences) {
    Module m = seqtest::oneChannel();
    m.instruments[0].fadeout = 0x7FFF;  // 65534 a tick
    m.patterns[0].at(0, 0) = cell(C4, 1);
    m.patterns[0].at(1, 0) = cell(97);
    LoadedSong loaded(m);
    ASSERT_TRUE(loaded.loaded());
    std::vector<int> fadeouts;
    for (int t = 0; t < 9; ++t) {
        ASSERT_TRUE(xm::advanceTick());
        fadeouts.push_back(channel().fadeoutVolume);
    }
    // The second step would take the remaining 2 far below zero, so the value must stop at 0 and
    // stay there.
    EXPECT_EQ(fadeouts, (std::vector<int>{65536, 65536, 65536, 65536, 65536, 65536, 2, 0, 0}));
    EXPECT_EQ(channel().voice->volume, 0);
}

struct OffsetCase {
    bool looped;  // forward loop 0..512 of the 600 frames, else no loop
    // Counts in units of 256 frames, so 0x02 asks for frame 512.
    std::uint8_t parameter;
    bool started;
    std::uint32_t position;
};

// The offset must lie before the end of what can play: 600 frames without a loop, 512 with one. So
// 512 starts the unlooped sample but not the looped one, and 768 starts neither.
TEST(Notes, SampleOffsetStartsTheNoteOnlyBeforeTheLoopEnd) {
    const OffsetCase cases[] = {
        {false, 0x01, true, 256}, {false, 0x02, true, 512}, {false, 0x03, false, 0},
        {true, 0x01, true, 256},  {true, 0x02, false, 0},   {true, 0x00, true, 0},
    };
    for (const OffsetCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.looped ? "looped " : "unlooped ") << int(k.parameter));
        Module m = seqtest::oneChannel();
        xmwriter::Sample& s = m.instruments[0].samples[0];
        s.values.assign(600, 1000);
        s.loopType = k.looped ? xmwriter::LoopForward : xmwriter::LoopNone;
        s.loopStart = 0;
        s.loopLength = k.looped ? 512 : 0;
        m.patterns[0].at(0, 0) = cell(C4, 1);
        m.patterns[0].at(1, 0) = cell(C4, 0, 0, xm::EffectSampleOffset, k.parameter);
        LoadedSong loaded(m);
        ASSERT_TRUE(loaded.loaded());
        for (int t = 0; t < 6; ++t) ASSERT_TRUE(xm::advanceTick());
        xm::Voice* first = channel().voice;
        // Moves the sounding voice off zero. When the offset is refused, the same voice stays in
        // use and must be put back to position 0, which couldn't be seen if it were there already.
        first->position = 100;
        first->positionFraction = 7;
        ASSERT_TRUE(xm::advanceTick());
        EXPECT_EQ((channel().flags & xm::ChangeStartNote) != 0, k.started);
        EXPECT_EQ(channel().voice != first, k.started);
        EXPECT_EQ(channel().voice->position, k.position);
        EXPECT_EQ(channel().voice->positionFraction, 0u);
        // The offset is used up within the tick, so it can't shift a later note.
        EXPECT_EQ(channel().voice->startOffset, 0);
    }
}

// Every byte of every cell at random, instruments with wild envelopes and keymaps, samples with
// any finetune and relative note: nothing overflows or reads outside the records (the
// sanitizers watch), and the voices keep to the ranges the mixer relies on.
TEST(Notes, WhateverTheModuleHoldsTheVoicesStayInRange) {
    // The module written here only provides the sizes and the memory. The random content goes into
    // the song after loading, so the loader has no chance to correct it.
    Module m;
    m.channels = 4;
    m.tempo = 3;
    m.orders = {0, 1, 2, 1};
    for (int p = 0; p < 3; ++p) m.addPattern(32);
    for (int i = 0; i < 3; ++i) {
        xmwriter::Instrument& ins = m.addInstrument();
        ins.addSample(std::vector<std::int16_t>(64, 100)).loopType = xmwriter::LoopNone;
        ins.addSample(std::vector<std::int16_t>(16, -100));
    }
    // A fixed seed makes each run the same, so a failure can be repeated from its round and tick.
    std::mt19937 random(12345);
    const auto byte = [&random] { return std::uint8_t(random() & 0xFF); };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Odd rounds use linear periods, even rounds Amiga ones.
        m.linear = (round & 1) != 0;
        LoadedSong loaded(m);
        ASSERT_TRUE(loaded.loaded());
        xm::Song& s = xm::song;
        for (int p = 0; p < s.patternCount; ++p) {
            for (int i = 0; i < 32 * 4; ++i) {
                xm::Cell& c = s.patterns[p].cells[i];
                // Braces evaluate their values from left to right, so the random bytes land in the
                // same fields with any compiler. The effect is kept to 0..35.
                c = {byte(), byte(), byte(), std::uint8_t(byte() % 0x24), byte()};
                // The first four rounds replace note bytes above 97 so that more rows hold
                // ordinary notes; the last four keep them.
                if (round < 4 && c.note > 97) c.note = byte() % 97;
            }
        }
        for (int i = 0; i < s.instrumentCount; ++i) {
            xm::Instrument& ins = s.instruments[i];
            // The 208 bytes that come from the file, at random.
            unsigned char* bytes = reinterpret_cast<unsigned char*>(&ins) + offsetof(xm::Instrument, keymap);
            // The loop after this one follows the sample pointers, so the bytes overwritten here
            // must not reach them.
            for (std::size_t b = 0; b < xm::instrumentFileBytes; ++b) bytes[b] = byte();
            for (xm::Sample* sample : ins.samples) {
                if (!sample) continue;
                sample->finetune = std::int8_t(byte());
                sample->relativeNote = std::int8_t(byte());
                sample->volume = byte();
                sample->panning = byte();
            }
        }
        // Often far beyond the four orders of the song, so returning to the start must cope with a
        // position that doesn't exist.
        s.restartPosition = byte();
        for (int t = 0; t < 20000; ++t) {
            ASSERT_TRUE(xm::advanceTick());
            // Checked on each tick, so the run stops at the first bad state and not at some later
            // effect of it.
            ASSERT_EQ(seqtest::playingFault(), "") << "tick " << t;
        }
    }
}

}  // namespace
