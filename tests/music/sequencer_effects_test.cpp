// Every effect and volume-column command, as the trace of one channel field tick by tick on a
// one-channel module at speed 6 (C-4 is period 4608, D-4 4480; the sample has volume 64,
// panning 128).
#include <functional>

#include "sequencer_fixture.h"

namespace {

using seqtest::cell;
using seqtest::LoadedSong;
using xmwriter::Module;

// Names the one value a trace case follows. The table stores the enumerator and read() turns it
// into a number after each tick, so the same test body can check periods, volumes, flags and voice
// state alike. A new enumerator needs its own case in read().
enum class Probe {
    Period,
    // The shift that arpeggio and vibrato apply, held apart from Period. For arpeggio 37 on C-4 it
    // goes 0, 192, 448, which is 3 and 7 semitones of 64 each.
    PeriodOffset,
    // The channel's own volume, which slides may take out of 0..64: the cases below reach -86 and
    // 128.
    Volume,
    // What tremolo and tremor add to the volume. Tremor's silent ticks show as -64, which cancels
    // the sample volume of 64.
    VolumeOffset,
    Panning,
    StartFlag,
    PanningFlag,
    // What the voice gets once the channel volume has been clamped and scaled. Channel volumes 64
    // and 128 both arrive as 127, and with the global volume halved to 32 the voice gets 63.
    VoiceVolume,
    VoicePanning,
    GlobalVolume,
    // Without a volume envelope this stays at 64 until a key off makes it 0, so the key-off cases
    // can watch it with or without an envelope.
    EnvelopeOutput,
    // Holds both waveforms in one byte, vibrato in the low four bits and tremolo in the high four.
    // E42 followed by E71 therefore reads 0x02 and then 0x12.
    WaveControl,
    Released,
};

// Reads the state that the last advanceTick() left behind, so it must be called after the tick and
// while a song is loaded. Fields of different widths are widened to one signed type, which keeps
// negative volumes and offsets intact.
std::int64_t read(Probe probe) {
    const xm::Channel& c = seqtest::channel();
    switch (probe) {
        case Probe::Period: return c.period;
        case Probe::PeriodOffset: return c.periodOffset;
        case Probe::Volume: return c.volume;
        case Probe::VolumeOffset: return c.volumeOffset;
        case Probe::Panning: return c.panning;
        // The masked bit is reduced to 0 or 1, so the expected traces don't depend on which bit
        // the flag occupies.
        case Probe::StartFlag: return (c.flags & xm::ChangeStartNote) ? 1 : 0;
        case Probe::PanningFlag: return (c.flags & xm::ChangePanning) ? 1 : 0;
        // The voice is looked up through the channel on each read, because a new note can move the
        // channel to another voice. A voice pointer kept from an earlier tick could show the old
        // note fading out.
        case Probe::VoiceVolume: return c.voice->volume;
        case Probe::VoicePanning: return c.voice->panning;
        // This value belongs to the whole song, not to the channel.
        case Probe::GlobalVolume: return xm::song.globalVolume;
        case Probe::EnvelopeOutput: return c.volumeEnvelopeOutput;
        case Probe::WaveControl: return c.waveControl;
        case Probe::Released: return c.released;
    }
    // Reached only by a value that is none of the enumerators, since each of them returns from the
    // switch.
    return 0;
}

// Pattern cells count notes from 1, so C-4 is 4 * 12 + 1 = 49. The linear period is 7680 - 64 *
// (note - 1), which gives 7680 - 3072 = 4608 here.
constexpr std::uint8_t C4 = 49;
// Two semitones above C-4, which puts its period 128 lower, at 4480. A tone portamento of 0x10
// moves 64 a tick and so covers the distance in two ticks.
constexpr std::uint8_t D4 = 51;
// The highest note a cell can hold, as 97 is key off. Its period of 1600 is close enough to the
// lower limit for portamento 0xFF, at 4 * 255 = 1020 a tick, to hit it within one row: 1600, 580,
// 1.
constexpr std::uint8_t B7 = 96;

using Cells = std::vector<std::pair<int, xmwriter::Cell>>;
using Values = std::vector<std::int64_t>;

// One row of the table: what to write into the pattern, what to watch, and what it should read
// after each tick. The name also becomes the test's name through caseName(), so names must still
// differ once their punctuation has turned into underscores.
struct TraceCase {
    // Lets a table row leave out the last argument. The function is then empty, and TickByTick
    // checks for that before calling it.
    TraceCase(const char* name, Cells cells, Probe probe, Values expected, std::function<void(Module&)> adjust = {})
        : name(name), cells(std::move(cells)), probe(probe), expected(std::move(expected)), adjust(std::move(adjust)) {}
    const char* name;
    // Rows not listed keep the empty cell of the base module. At speed 6, row r covers the
    // expected values from index 6 * r on.
    Cells cells;  // (row, cell) of channel 0
    Probe probe;
    // Its length also decides how many ticks the test runs. To watch two rows a case needs twelve
    // values; an effect that stretches a row needs more, as EE2 does with 3 * 6 = 18 ticks plus
    // one of the next row.
    Values expected;                      // one value after each tick from the first
    // Runs before the module is written and loaded, so it may change anything the writer can
    // store, such as the period type, an envelope or the sample panning.
    std::function<void(Module&)> adjust;  // changes to the base module
};

// The parentheses matter: Values(6, 64) is six values of 64, while braces would make a list of the
// two numbers. Six repeats stand for one row at speed 6.
Values repeat(std::int64_t v, int n) { return Values(std::size_t(n), v); }
// Puts the parts one after another, usually a part for each row. For example {{1}, repeat(0, 11)}
// becomes a 1 and eleven zeros, a note that starts on the first tick and not again in two rows.
Values join(std::initializer_list<Values> parts) {
    Values out;
    for (const Values& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Turns linear periods off. Arpeggio offsets are then differences between period table entries,
// not multiples of 64: three semitones above C-4 is 1440 - 1712 = -272.
void amiga(Module& m) { m.linear = false; }
// A straight fall from 64 at tick 0 to 0 at tick 10, or 6.4 a tick with the fraction dropped in
// the output. Set to tick 5 it gives 32, then 25, 19, 12, 6 and 0. There is no sustain point, so
// it runs on without a key off.
void volumeEnvelope(Module& m) {
    m.instruments[0].volumeEnvelope = xmwriter::envelope({{0, 64}, {10, 0}}, xmwriter::EnvelopeOn);
}
// Makes an adjust function that starts the sample near one end of the panning range, so that a
// slide reaches the limit within a row. From 40, sliding 15 a tick, the values are 40, 25, 10, 0.
// The lambda copies p because it is called long after this function has returned.
std::function<void(Module&)> samplePanning(std::uint8_t p) {
    return [p](Module& m) { m.instruments[0].samples[0].panning = p; };
}

// clang-format off
const TraceCase traceCases[] = {
    // ---- Effects ----
    {"0 arpeggio 37 plays the note, +3, +7, twice", {{0, cell(C4, 1, 0, xm::EffectArpeggio, 0x37)}}, Probe::PeriodOffset,
     {0, 192, 448, 0, 192, 448}},
    {"0 arpeggio with Amiga periods", {{0, cell(C4, 1, 0, xm::EffectArpeggio, 0x37)}}, Probe::PeriodOffset,
     {0, 1440 - 1712, 1143 - 1712, 0, 1440 - 1712, 1143 - 1712}, amiga},
    {"1 portamento up stops at period 1", {{0, cell(B7, 1, 0, xm::EffectPortamentoUp, 0xFF)}}, Probe::Period, {1600, 580, 1, 1, 1, 1}},
    {"1 and 2 share their memory",
     {{0, cell(C4, 1, 0, xm::EffectPortamentoDown, 0x08)}, {1, cell(0, 0, 0, xm::EffectPortamentoUp, 0x00)}},
     Probe::Period,
     {4608, 4640, 4672, 4704, 4736, 4768, 4768, 4736, 4704, 4672, 4640, 4608}},
    {"2 portamento down has no upper limit", {{0, cell(C4, 1, 0, xm::EffectPortamentoDown, 0xFF)}}, Probe::Period,
     {4608, 5628, 6648, 7668, 8688, 9708}},
    {"3 tone portamento lands on the target",
     {{0, cell(C4, 1)}, {1, cell(D4, 0, 0, xm::EffectTonePortamento, 0x10)}},
     Probe::Period,
     join({repeat(4608, 6), {4608, 4544, 4480, 4480, 4480, 4480}})},
    {"3 tone portamento does not start the note",
     {{0, cell(C4, 1)}, {1, cell(D4, 0, 0, xm::EffectTonePortamento, 0x10)}},
     Probe::StartFlag,
     join({{1}, repeat(0, 11)})},
    {"4 vibrato, also on tick 0", {{0, cell(C4, 1, 0, xm::EffectVibrato, 0x48)}}, Probe::PeriodOffset, {0, 6, 11, 14, 15, 14}},
    {"E41 makes the vibrato a falling ramp",
     {{0, cell(C4, 1, 0, xm::EffectExtended, 0x41)}, {1, cell(0, 0, 0, xm::EffectVibrato, 0x48)}},
     Probe::PeriodOffset,
     join({repeat(0, 6), {15, 13, 11, 9, 7, 5}})},
    {"E42 makes the vibrato a square",
     {{0, cell(C4, 1, 0, xm::EffectExtended, 0x42)}, {1, cell(0, 0, 0, xm::EffectVibrato, 0x48)}},
     Probe::PeriodOffset,
     join({repeat(0, 6), repeat(15, 6)})},
    {"5 slides the volume",
     {{0, cell(C4, 1)}, {1, cell(D4, 0, 0, xm::EffectTonePortamentoVolumeSlide, 0x02)}},
     Probe::Volume,
     join({repeat(64, 6), {64, 62, 60, 58, 56, 54}})},
    {"5 moves at the speed of an earlier 3",
     {{0, cell(C4, 1)}, {1, cell(D4, 0, 0, xm::EffectTonePortamento, 0x01)}, {2, cell(0, 0, 0, xm::EffectTonePortamentoVolumeSlide, 0x01)}},
     Probe::Period,
     join({repeat(4608, 6), {4608, 4604, 4600, 4596, 4592, 4588}, {4588, 4584, 4580, 4576, 4572, 4568}})},
    {"6 goes on with the vibrato",
     {{0, cell(C4, 1, 0, xm::EffectVibrato, 0x48)}, {1, cell(0, 0, 0, xm::EffectVibratoVolumeSlide, 0x20)}},
     Probe::PeriodOffset,
     join({{0, 6, 11, 14, 15, 14}, {11, 6, 0, -7, -12, -15}})},
    {"6 slides the volume",
     {{0, cell(C4, 1, 0, xm::EffectVibrato, 0x48)}, {1, cell(0, 0, 0, xm::EffectVibratoVolumeSlide, 0x20)}},
     Probe::Volume,
     join({repeat(64, 6), {64, 66, 68, 70, 72, 74}})},
    {"7 tremolo starts on the first later tick", {{0, cell(C4, 1, 0, xm::EffectTremolo, 0x48)}}, Probe::VolumeOffset,
     {0, 0, 12, 22, 29, 31}},
    {"7 tremolo leaves its last offset in the volume",
     {{0, cell(C4, 1, 0, xm::EffectTremolo, 0x48)}, {1, cell(0, 0, 0, xm::EffectArpeggio, 0x00)}},
     Probe::Volume,
     join({repeat(64, 6), {95}})},
    {"8 sets the panning", {{0, cell(C4, 1, 0, xm::EffectSetPanning, 0x40)}}, Probe::Panning, repeat(64, 6)},
    {"A slides below 0 and climbs back",
     {{0, cell(C4, 1, 0, xm::EffectVolumeSlide, 0x0F)}, {1, cell(0, 0, 0, xm::EffectVolumeSlide, 0x00)}, {2, cell(0, 0, 0, xm::EffectVolumeSlide, 0xF0)}},
     Probe::Volume,
     {64, 49, 34, 19, 4, -11, -11, -26, -41, -56, -71, -86, -86, -71, -56, -41, -26, -11}},
    {"A: a negative volume is silent until it climbs back above 0",
     {{0, cell(C4, 1, 0x12, xm::EffectVolumeSlide, 0x02)}, {1, cell(0, 0, 0, xm::EffectVolumeSlide, 0x30)}},
     Probe::VoiceVolume,
     {3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 7, 13}},
    {"C sets the volume unclamped", {{0, cell(C4, 1, 0, xm::EffectSetVolume, 0x80)}}, Probe::Volume, repeat(128, 6)},
    {"C above 64 is clamped only in the voice", {{0, cell(C4, 1, 0, xm::EffectSetVolume, 0x80)}}, Probe::VoiceVolume,
     repeat(127, 6)},
    {"G sets the global volume", {{0, cell(C4, 1, 0, xm::EffectGlobalVolume, 0x20)}}, Probe::VoiceVolume, repeat(63, 6)},
    {"H slides the global volume, also from its memory",
     {{0, cell(C4, 1, 0, xm::EffectGlobalVolumeSlide, 0x02)}, {1, cell(0, 0, 0, xm::EffectGlobalVolumeSlide, 0x00)}, {2, cell(0, 0, 0, xm::EffectGlobalVolumeSlide, 0x30)}},
     Probe::GlobalVolume,
     {64, 62, 60, 58, 56, 54, 54, 52, 50, 48, 46, 44, 44, 47, 50, 53, 56, 59}},
    {"K releases on tick 0 whatever its parameter", {{0, cell(C4, 1)}, {1, cell(0, 0, 0, xm::EffectKeyOff, 0x33)}},
     Probe::Released, join({repeat(0, 6), repeat(1, 6)})},
    {"K silences an instrument without volume envelope", {{0, cell(C4, 1)}, {1, cell(0, 0, 0, xm::EffectKeyOff, 0x33)}},
     Probe::EnvelopeOutput, join({repeat(64, 6), repeat(0, 6)})},
    {"note 97 silences an instrument without volume envelope", {{0, cell(C4, 1)}, {1, cell(97)}},
     Probe::EnvelopeOutput, join({repeat(64, 6), repeat(0, 6)})},
    {"L sets the volume envelope to a tick", {{0, cell(C4, 1, 0, xm::EffectEnvelopePosition, 0x05)}}, Probe::EnvelopeOutput,
     {32, 25, 19, 12, 6, 0}, volumeEnvelope},
    {"L beyond the last point finishes the envelope", {{0, cell(C4, 1, 0, xm::EffectEnvelopePosition, 0x20)}}, Probe::EnvelopeOutput,
     repeat(0, 6), volumeEnvelope},
    {"L without a volume envelope does nothing", {{0, cell(C4, 1, 0, xm::EffectEnvelopePosition, 0x05)}}, Probe::EnvelopeOutput,
     repeat(64, 6)},
    {"P slides the panning down to 0", {{0, cell(C4, 1, 0, xm::EffectPanningSlide, 0x0F)}}, Probe::Panning, {40, 25, 10, 0, 0, 0},
     samplePanning(40)},
    {"P slides the panning up to 255", {{0, cell(C4, 1, 0, xm::EffectPanningSlide, 0xF0)}}, Probe::Panning,
     {230, 245, 255, 255, 255, 255}, samplePanning(230)},
    {"P flags the panning on tick 0", {{0, cell(C4, 1, 0, xm::EffectPanningSlide, 0xF0)}, {1, cell(0, 0, 0, xm::EffectPanningSlide, 0x00)}},
     Probe::PanningFlag, join({repeat(1, 6), {0}, repeat(1, 5)})},
    {"R retriggers on every interval", {{0, cell(C4, 1, 0, xm::EffectMultiRetrigger, 0x02)}}, Probe::StartFlag, {1, 0, 1, 0, 1, 0}},
    {"T tremor: on for x + 1 ticks, off for y + 1", {{0, cell(C4, 1, 0, xm::EffectTremor, 0x12)}}, Probe::VolumeOffset,
     {0, 0, -64, -64, -64, 0}},
    {"T counts on across rows, also with parameter 0",
     {{0, cell(C4, 1, 0, xm::EffectTremor, 0x12)}, {1, cell(0, 0, 0, xm::EffectTremor, 0x00)}},
     Probe::VolumeOffset,
     {0, 0, -64, -64, -64, 0, 0, -64, -64, -64, 0, 0}},
    {"X1 and X2 move the period by 1 per unit, with their memories",
     {{0, cell(C4, 1, 0, xm::EffectExtraFinePortamento, 0x13)}, {1, cell(0, 0, 0, xm::EffectExtraFinePortamento, 0x10)}, {2, cell(0, 0, 0, xm::EffectExtraFinePortamento, 0x25)}},
     Probe::Period,
     join({repeat(4605, 6), repeat(4602, 6), repeat(4607, 6)})},
    {"types without a handler do nothing",
     {{0, cell(C4, 1, 0, 0x12, 0xFF)}, {1, cell(0, 0, 0, xm::EffectTypeCount, 0xFF)}, {2, cell(0, 0, 0, 0xFF, 0xFF)}},
     Probe::Volume,
     repeat(64, 18)},

    // ---- Extended effects ----
    {"E1 and E2 move the period by 4 per unit, with their memories",
     {{0, cell(C4, 1, 0, xm::EffectExtended, 0x13)}, {1, cell(0, 0, 0, xm::EffectExtended, 0x10)}, {2, cell(0, 0, 0, xm::EffectExtended, 0x22)}},
     Probe::Period,
     join({repeat(4596, 6), repeat(4584, 6), repeat(4592, 6)})},
    {"E4 and E7 set the two waveforms", {{0, cell(C4, 1, 0, xm::EffectExtended, 0x42)}, {1, cell(0, 0, 0, xm::EffectExtended, 0x71)}},
     Probe::WaveControl, join({repeat(0x02, 6), repeat(0x12, 6)})},
    {"E5 sets the finetune for later notes", {{0, cell(C4, 1, 0, xm::EffectExtended, 0x57)}, {1, cell(C4)}}, Probe::Period,
     join({repeat(4608, 6), repeat(4605, 6)})},
    {"E8 sets the panning", {{0, cell(C4, 1, 0, xm::EffectExtended, 0x84)}}, Probe::Panning, repeat(64, 6)},
    {"E9 retriggers every y ticks", {{0, cell(C4, 1, 0, xm::EffectExtended, 0x92)}}, Probe::StartFlag, {1, 0, 1, 0, 1, 0}},
    {"E90 does not retrigger", {{0, cell(C4, 1, 0, xm::EffectExtended, 0x90)}}, Probe::StartFlag, {1, 0, 0, 0, 0, 0}},
    {"EA and EB share their memory",
     {{0, cell(C4, 1, 0, xm::EffectExtended, 0xA3)}, {1, cell(0, 0, 0, xm::EffectExtended, 0xB2)}, {2, cell(0, 0, 0, xm::EffectExtended, 0xA0)}},
     Probe::Volume,
     join({repeat(67, 6), repeat(65, 6), repeat(63, 6)})},
    {"EC cuts on tick y", {{0, cell(C4, 1, 0, xm::EffectExtended, 0xC2)}}, Probe::Volume, {64, 64, 0, 0, 0, 0}},
    {"EC0 does not cut", {{0, cell(C4, 1, 0, xm::EffectExtended, 0xC0)}}, Probe::Volume, repeat(64, 6)},
    {"ED starts the note on tick y",
     {{0, cell(C4, 1)}, {1, cell(D4, 0, 0, xm::EffectExtended, 0xD2)}},
     Probe::StartFlag,
     join({{1}, repeat(0, 7), {1}, repeat(0, 3)})},
    {"ED keeps the old period until tick y",
     {{0, cell(C4, 1)}, {1, cell(D4, 0, 0, xm::EffectExtended, 0xD2)}},
     Probe::Period,
     join({repeat(4608, 8), repeat(4480, 4)})},
    {"ED applies the volume column on tick y",
     {{0, cell(C4, 1, 0, xm::EffectSetVolume, 0x30)}, {1, cell(D4, 1, 0x20, xm::EffectExtended, 0xD2)}},
     Probe::Volume,
     join({repeat(48, 8), repeat(16, 4)})},
    {"ED0 never starts the note", {{0, cell(C4, 1)}, {1, cell(D4, 0, 0, xm::EffectExtended, 0xD0)}}, Probe::StartFlag,
     join({{1}, repeat(0, 11)})},
    {"EE repeats the row's later ticks, the note starting once",
     {{0, cell(C4, 1, 0x61, xm::EffectExtended, 0xE2)}},
     Probe::StartFlag,
     join({{1}, repeat(0, 17), {0}})},
    {"EE: the volume column slides on all 18 ticks",
     {{0, cell(C4, 1, 0x61, xm::EffectExtended, 0xE2)}},
     Probe::Volume,
     {63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 46}},

    // ---- Volume column ----
    {"10..50 set the volume, 51 and above do not",
     {{0, cell(C4, 1, 0x10)}, {1, cell(0, 0, 0x51)}, {2, cell(0, 0, 0x50)}, {3, cell(0, 0, 0x3F)}},
     Probe::Volume,
     join({repeat(0, 6), repeat(0, 6), repeat(64, 6), repeat(47, 6)})},
    {"6y slides down on every tick, tick 0 too", {{0, cell(C4, 1, 0x63)}}, Probe::Volume, {61, 58, 55, 52, 49, 46}},
    {"7y slides up on every tick, tick 0 too", {{0, cell(C4, 1, 0x73)}}, Probe::Volume, {67, 70, 73, 76, 79, 82}},
    {"8y slides down once", {{0, cell(C4, 1, 0x83)}}, Probe::Volume, repeat(61, 6)},
    {"9y slides up once", {{0, cell(C4, 1, 0x93)}}, Probe::Volume, repeat(67, 6)},
    {"Ay sets the vibrato speed, By the depth and vibrates on later ticks",
     {{0, cell(C4, 1, 0xA4)}, {1, cell(0, 0, 0xB8)}},
     Probe::PeriodOffset,
     join({repeat(0, 6), {0, 0, 6, 11, 14, 15}})},
    {"Cy sets the panning", {{0, cell(C4, 1, 0xC4)}}, Probe::Panning, repeat(64, 6)},
    {"Dy slides the panning left on every tick", {{0, cell(C4, 1, 0xD3)}}, Probe::Panning,
     {125, 122, 119, 116, 113, 110}},
    {"Ey slides the panning right, unclamped", {{0, cell(C4, 1, 0xEF)}}, Probe::Panning,
     {265, 280, 295, 310, 325, 340}, samplePanning(250)},
    {"Ey: the voice panning stays at 255", {{0, cell(C4, 1, 0xEF)}}, Probe::VoicePanning, repeat(255, 6),
     samplePanning(250)},
    {"Fy with a note takes the period at once but does not start the note",
     {{0, cell(C4, 1)}, {1, cell(D4, 0, 0xF1)}},
     Probe::StartFlag,
     join({{1}, repeat(0, 11)})},
    {"Fy with a note takes its period at once", {{0, cell(C4, 1)}, {1, cell(D4, 0, 0xF1)}}, Probe::Period,
     join({repeat(4608, 6), repeat(4480, 6)})},
    {"Fy slides to the note period at 16 y",
     {{0, cell(C4, 1)}, {1, cell(D4, 0, 0, xm::EffectTonePortamento, 0x01)}, {2, cell(0, 0, 0xF2)}},
     Probe::Period,
     join({repeat(4608, 6), {4608, 4604, 4600, 4596, 4592, 4588}, {4588, 4480, 4480, 4480, 4480, 4480}})},
};
// clang-format on

class EffectTrace : public ::testing::TestWithParam<TraceCase> {};

// Runs one table row: build the module, load it, then step it and record the probed value after
// each tick. Nothing carries over between cases, as each one loads its own song and unloads it
// when the LoadedSong goes out of scope.
TEST_P(EffectTrace, TickByTick) {
    const TraceCase& k = GetParam();
    // A fresh copy of the base for each case, so that the cells and adjustments of one case can't
    // leak into the next.
    Module m = seqtest::oneChannel();
    for (const auto& [row, c] : k.cells) m.patterns[0].at(row, 0) = c;
    // Calling an empty std::function throws, and most cases have none. It must run before
    // LoadedSong, which writes the module into its file image at once; later changes to m would
    // have no effect.
    if (k.adjust) k.adjust(m);
    LoadedSong loaded(m);
    // Without a loaded song the channel state says nothing, so the case stops here.
    ASSERT_TRUE(loaded.loaded());
    Values trace;
    // The expected trace sets the length of the run, and the two vectors end up the same size
    // unless a tick fails.
    for (std::size_t t = 0; t < k.expected.size(); ++t) {
        ASSERT_TRUE(xm::advanceTick());
        // The value is taken after the tick, so the first entry already includes what tick 0 did.
        // Volume column 63 on a volume of 64 therefore starts at 61, not 64.
        trace.push_back(read(k.probe));
    }
    // Comparing the whole trace at once shows all ticks in a failure, which makes a slide that is
    // one tick late easy to recognise.
    EXPECT_EQ(trace, k.expected);
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised case, so
// each other character becomes an underscore: "E8 sets the panning" turns into
// E8_sets_the_panning.
std::string caseName(const char* text) {
    std::string name;
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    for (const char* c = text; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Each table row becomes a test of its own, so a failure names the effect and a single case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, EffectTrace, ::testing::ValuesIn(traceCases),
                         [](const auto& info) { return caseName(info.param.name); });

// One volume change of the R effect. The type goes into the high four bits of the parameter, and
// the volumes are those after ticks 0 to 5 of one row.
struct RetriggerCase {
    std::uint8_t type;
    Values volumes;
};

// With an interval of 1 the note is retriggered on each tick after the first, so the starting 64
// is followed by five applications of the change. Types 6 and 7 shrink by factors and drop
// fractions (64, 42, 28, 18), 14 grows by half, and 15 doubles. Results aren't clamped: type 5
// ends at -16 and type 15 at 2048.
TEST(EffectTrace, RetriggerVolumeTable) {
    // clang-format off
    const RetriggerCase cases[] = {
        {0, {64, 64, 64, 64, 64, 64}},       {1, {64, 63, 62, 61, 60, 59}},        {2, {64, 62, 60, 58, 56, 54}},
        {3, {64, 60, 56, 52, 48, 44}},       {4, {64, 56, 48, 40, 32, 24}},        {5, {64, 48, 32, 16, 0, -16}},
        {6, {64, 42, 28, 18, 12, 8}},        {7, {64, 32, 16, 8, 4, 2}},           {8, {64, 64, 64, 64, 64, 64}},
        {9, {64, 65, 66, 67, 68, 69}},       {10, {64, 66, 68, 70, 72, 74}},       {11, {64, 68, 72, 76, 80, 84}},
        {12, {64, 72, 80, 88, 96, 104}},     {13, {64, 80, 96, 112, 128, 144}},    {14, {64, 96, 144, 216, 324, 486}},
        {15, {64, 128, 256, 512, 1024, 2048}},
    };
    // clang-format on
    for (const RetriggerCase& k : cases) {
        // The cast makes the trace print a number; a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int(k.type));
        Module m = seqtest::oneChannel();
        // Type in the high four bits, interval 1 in the low ones: type 14 gives 0xE1.
        m.patterns[0].at(0, 0) = cell(C4, 1, 0, xm::EffectMultiRetrigger, std::uint8_t(k.type << 4 | 1));
        LoadedSong loaded(m);
        ASSERT_TRUE(loaded.loaded());
        Values volumes;
        for (int t = 0; t < 6; ++t) {
            ASSERT_TRUE(xm::advanceTick());
            volumes.push_back(seqtest::channel().volume);
            // Tick 0 starts the note and isn't a retrigger, so it is left out. After it the volume
            // flag must follow the type and not the value: type 8 raises the flag although the
            // volume stays at 64, and type 0 doesn't.
            if (t > 0) {
                EXPECT_EQ((seqtest::channel().flags & xm::ChangeVolume) != 0, k.type != 0);
            }
        }
        EXPECT_EQ(volumes, k.volumes);
    }
}

// Volume slides can leave a channel below zero, so the way each type rounds a negative volume is
// fixed here. With -9, halving by division would give -4 where -5 is expected, and one and a half
// times is -13.5, expected as -14. Positive volumes would not show the difference.
TEST(EffectTrace, RetriggerOfNegativeVolumesRoundsAsTheTableSays) {
    // -9: type 6 gives -6 (toward zero), type 7 gives -5 (arithmetic shift), 14 gives -14.
    const std::pair<std::uint8_t, std::int32_t> cases[] = {{6, -6}, {7, -5}, {14, -14}};
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(int(type));
        Module m = seqtest::oneChannel();
        m.patterns[0].at(0, 0) = cell(C4, 1, 0, xm::EffectMultiRetrigger, std::uint8_t(type << 4 | 1));
        LoadedSong loaded(m);
        ASSERT_TRUE(loaded.loaded());
        // The note has to start first, as its start puts the sample's volume of 64 into the
        // channel and would overwrite the -9.
        ASSERT_TRUE(xm::advanceTick());
        seqtest::channel().volume = -9;
        // Tick 1 is the first retrigger at interval 1, so exactly one volume change is applied to
        // the -9.
        ASSERT_TRUE(xm::advanceTick());
        EXPECT_EQ(seqtest::channel().volume, expected);
    }
}

// Slides that run for hours saturate rather than overflow.
TEST(EffectTrace, EndlessSlidesDoNotOverflow) {
    // The pattern has a single row and the song doesn't stop at its end, so the same cell plays
    // over and over.
    Module m = seqtest::oneChannel(1);
    // At 31 ticks a row, nearly all ticks are later ones, on which the portamento moves.
    m.tempo = 31;
    // Note and instrument are 0, so nothing resets the volume or the period. Column 7F adds 15 to
    // the volume on each tick, and portamento FF adds 4 * 255 = 1020 to the period.
    m.patterns[0].at(0, 0) = cell(0, 0, 0x7F, xm::EffectPortamentoDown, 0xFF);
    LoadedSong loaded(m);
    ASSERT_TRUE(loaded.loaded());
    // Starting 65535 below the largest value brings the limit within reach of a short test: the
    // volume needs 65535 / 15 = 4369 ticks and the period 65 slides, so most of the run pushes
    // against the limit.
    seqtest::channel().volume = 0x7FFF0000;
    seqtest::channel().period = 0x7FFF0000;
    for (int t = 0; t < 100000; ++t) ASSERT_TRUE(xm::advanceTick());
    // Exactly the largest 32-bit value. A wrapped sum would be negative here.
    EXPECT_EQ(seqtest::channel().volume, 0x7FFFFFFF);
    EXPECT_EQ(seqtest::channel().period, 0x7FFFFFFF);
    // Even the longest period must leave the voice a step above zero, or it would never move
    // through its sample. Either part of the step may supply it.
    EXPECT_GT(seqtest::channel().voice->stepFraction | seqtest::channel().voice->stepWhole, 0u);
}

}  // namespace
