// The volume-column commands and the effects, in their row form (tick 0) and tick form (later
// ticks), dispatched through tables indexed by type; a type outside a table does nothing.
#include <array>
#include <initializer_list>
#include <utility>

#include "music/Effects.h"

namespace xm {

namespace {

using Handler = void (*)(EffectContext& e, std::uint8_t p, std::uint8_t x, std::uint8_t y);

// Fills the unused table entries, so a table can be called through without testing for null.
void none(EffectContext&, std::uint8_t, std::uint8_t, std::uint8_t) {}

// A handler table indexed by type, `none` where no entry names the type. A type outside the
// table stops the build.
template <std::size_t N>
constexpr std::array<Handler, N> byType(std::initializer_list<std::pair<std::size_t, Handler>> entries) {
    // Every entry is first set to none, then the named ones are overwritten; if a type were listed
    // twice, the later entry would win. The tables are constexpr, so reaching the throw is a
    // compile error rather than an exception.
    std::array<Handler, N> table{};
    for (Handler& h : table) h = none;
    for (const auto& [type, handler] : entries) {
        if (type >= N) throw "effect type outside the handler table";
        table[type] = handler;
    }
    return table;
}

// The sum is formed in 64 bits so that it cannot overflow before saturate narrows it. Unlike
// addPanning, this raises no flag; a caller that needs ChangeVolume sets it itself.
void addVolume(Channel& c, std::int64_t amount) { c.volume = saturate(std::int64_t(c.volume) + amount); }
void addPanning(Channel& c, std::int64_t amount) {
    c.panning = saturate(std::int64_t(c.panning) + amount);
    c.flags |= ChangePanning;
}
void addPeriod(Channel& c, std::int64_t amount) { c.period = saturate(std::int64_t(c.period) + amount); }

// The waveform number sits in the high nibble of waveControl, and vibrato's in the low one. The
// result goes to volumeOffset, so the channel's own volume survives the effect.
void tremolo(Channel& c) {
    c.volumeOffset = waveValue(c.tremoloPosition, c.tremoloSpeed, c.tremoloDepth, c.waveControl >> 4);
    c.flags |= ChangeVolume;
}

// The high nibble slides up and takes precedence; the low nibble slides down only when the high
// one is zero. A memory of 0x25 adds 2, and 0x05 subtracts 5.
void volumeSlide(Channel& c) {
    const int x = c.volumeSlideMemory >> 4;
    addVolume(c, x != 0 ? x : -(c.volumeSlideMemory & 15));
    c.flags |= ChangeVolume;
}

// A zero parameter repeats the last slide. The plain volume slide and the two combined effects
// share this one memory, so each can continue a slide that another began.
void rememberVolumeSlide(Channel& c, std::uint8_t p) {
    if (p != 0) c.volumeSlideMemory = p;
}

// The row's note becomes the target to slide to instead of a note to start. Both flags are cleared
// because the period must stay where it is until tonePortamentoStep moves it.
void aimTonePortamento(Channel& c) {
    c.portamentoTarget = c.notePeriod;
    c.flags &= std::uint8_t(~(ChangePeriod | ChangeStartNote));
}

// ---- Volume column, by the byte's high nibble ----

using ColumnHandler = void (*)(EffectContext& e, std::uint8_t v, std::uint8_t y);

void columnNone(EffectContext&, std::uint8_t, std::uint8_t) {}
// Bytes 0x10 to 0x50 give volumes 0 to 64, so 0x30 gives 32. The table also sends 0x51 to 0x5F
// here, and those leave the volume alone.
void columnSetVolume(EffectContext& e, std::uint8_t v, std::uint8_t) {
    if (v <= 0x50) e.channel.volume = v - 0x10;
}
void columnSlideDown(EffectContext& e, std::uint8_t, std::uint8_t y) { addVolume(e.channel, -y); }
void columnSlideUp(EffectContext& e, std::uint8_t, std::uint8_t y) { addVolume(e.channel, y); }
// The tick forms raise ChangeVolume after the slide, which the row forms above do not.
void columnSlideDownTick(EffectContext& e, std::uint8_t, std::uint8_t y) {
    addVolume(e.channel, -y);
    e.channel.flags |= ChangeVolume;
}
void columnSlideUpTick(EffectContext& e, std::uint8_t, std::uint8_t y) {
    addVolume(e.channel, y);
    e.channel.flags |= ChangeVolume;
}
void columnVibratoSpeed(EffectContext& e, std::uint8_t, std::uint8_t y) { e.channel.vibratoSpeed = y; }
void columnVibratoDepth(EffectContext& e, std::uint8_t, std::uint8_t y) { e.channel.vibratoDepth = std::int8_t(y); }
// The depth is taken even when y is zero, whereas rowVibrato keeps the old depth then. The speed
// is whatever an earlier command left.
void columnVibrato(EffectContext& e, std::uint8_t, std::uint8_t y) {
    e.channel.vibratoDepth = std::int8_t(y);
    vibrato(e.channel);
}
void columnSetPanning(EffectContext& e, std::uint8_t, std::uint8_t y) {
    e.channel.panning = y * 16;
    e.channel.flags |= ChangePanning;
}
// Both tables name the two panning slides, so they act on tick 0 and again on every later tick.
void columnPanLeft(EffectContext& e, std::uint8_t, std::uint8_t y) { addPanning(e.channel, -y); }
void columnPanRight(EffectContext& e, std::uint8_t, std::uint8_t y) { addPanning(e.channel, y); }
// The nibble is scaled to the effect's speed range, so 3 gives 48, and zero keeps the speed in
// force. Only ChangeStartNote is cleared here; aimTonePortamento clears ChangePeriod as well.
void columnTonePortamento(EffectContext& e, std::uint8_t, std::uint8_t y) {
    Channel& c = e.channel;
    if (y != 0) c.portamentoSpeed = std::uint8_t(y * 16);
    c.flags &= std::uint8_t(~ChangeStartNote);
    c.portamentoTarget = c.notePeriod;
}
void columnTonePortamentoTick(EffectContext& e, std::uint8_t, std::uint8_t) { tonePortamentoStep(e.channel); }

// 0x6y and 0x7y slide on tick 0 as well, so a row of speed s slides s times.
// clang-format off
constexpr ColumnHandler columnRow[16] = {
    columnNone,           columnSetVolume,      columnSetVolume,    columnSetVolume,
    columnSetVolume,      columnSetVolume,      columnSlideDown,    columnSlideUp,
    columnSlideDown,      columnSlideUp,        columnVibratoSpeed, columnVibratoDepth,
    columnSetPanning,     columnPanLeft,        columnPanRight,     columnTonePortamento,
};
// clang-format on
// clang-format off
constexpr ColumnHandler columnTick[16] = {
    columnNone, columnNone,          columnNone,        columnNone,
    columnNone, columnNone,          columnSlideDownTick, columnSlideUpTick,
    columnNone, columnNone,          columnNone,        columnVibrato,
    columnNone, columnPanLeft,       columnPanRight,    columnTonePortamentoTick,
};
// clang-format on

// ---- Retrigger volume changes, by type; the result is not clamped ----

using VolumeChange = std::int64_t (*)(std::int64_t v);
// Taking and returning 64 bits leaves room for the multiplications; tickMultiRetrigger narrows the
// result with saturate. From a volume of 64, type 6 gives 42 and type 14 gives 96.
constexpr VolumeChange retriggerVolume[16] = {
    [](std::int64_t v) { return v; },
    [](std::int64_t v) { return v - 1; },
    [](std::int64_t v) { return v - 2; },
    [](std::int64_t v) { return v - 4; },
    [](std::int64_t v) { return v - 8; },
    [](std::int64_t v) { return v - 16; },
    [](std::int64_t v) { return v * 2 / 3; },  // toward zero
    [](std::int64_t v) { return v >> 1; },     // arithmetic: -3 gives -2
    [](std::int64_t v) { return v; },
    [](std::int64_t v) { return v + 1; },
    [](std::int64_t v) { return v + 2; },
    [](std::int64_t v) { return v + 4; },
    [](std::int64_t v) { return v + 8; },
    [](std::int64_t v) { return v + 16; },
    [](std::int64_t v) { return (v * 3) >> 1; },
    [](std::int64_t v) { return v * 2; },
};

// ---- Extended effects (E), by x ----

void rowFinePortamentoUp(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    // Up and down keep separate memories, so a zero y repeats the last step of the same direction.
    // A y of 3 takes 12 off the period, once per row, since there is no tick form.
    Channel& c = e.channel;
    if (y != 0) c.finePortamentoUpMemory = y;
    addPeriod(c, -4 * c.finePortamentoUpMemory);
}
void rowFinePortamentoDown(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    Channel& c = e.channel;
    if (y != 0) c.finePortamentoDownMemory = y;
    addPeriod(c, 4 * c.finePortamentoDownMemory);
}
// Only the low nibble is replaced, as the high one holds the tremolo waveform.
void rowVibratoWaveform(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    e.channel.waveControl = std::uint8_t((e.channel.waveControl & 0xF0) | y);
}
void rowFinetune(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    // The sample records are the song's own and shared by every note that uses them; the
    // empty sample stands for all missing ones and is left alone.
    if (&e.sample != &emptySample) const_cast<Sample&>(e.sample).finetune = std::int8_t(y);
}
void rowPatternLoop(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    // A zero y marks the row to return to; another y counts the returns. With y = 2 the first
    // visit stores 2 and jumps, the second counts down to 1 and jumps, and the third reaches 0 and
    // goes on, so the section plays three times. Mark and count belong to the channel, so loops in
    // different channels count separately.
    Channel& c = e.channel;
    if (y == 0) {
        c.patternLoopRow = std::int32_t(song.row);
    } else if (c.patternLoopCount == 0) {
        c.patternLoopCount = y;
        nextRowRequest().store(c.patternLoopRow);
    } else if (--c.patternLoopCount != 0) {
        nextRowRequest().store(c.patternLoopRow);
    }
}
void rowTremoloWaveform(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    e.channel.waveControl = std::uint8_t((e.channel.waveControl & 0x0F) | (y << 4));
}
void rowSetPanningCoarse(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    e.channel.panning = y * 16;
    e.channel.flags |= ChangePanning;
}
// One signed memory serves both fine slides and holds the amount to subtract, so up stores it
// negated. A zero y therefore repeats the last slide in its own direction: down with y = 0 after
// up with y = 3 raises the volume by 3 again.
void rowFineVolumeUp(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    Channel& c = e.channel;
    if (y != 0) c.fineVolumeSlideMemory = std::int8_t(-y);
    addVolume(c, -c.fineVolumeSlideMemory);
}
void rowFineVolumeDown(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    Channel& c = e.channel;
    if (y != 0) c.fineVolumeSlideMemory = std::int8_t(y);
    addVolume(c, -c.fineVolumeSlideMemory);
}
// Puts back the values kept in the context and drops all pending changes, so the row's note has no
// effect yet. tickNoteDelay starts it later.
void rowNoteDelay(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) {
    Channel& c = e.channel;
    c.period = e.keptPeriod;
    c.volume = e.keptVolume;
    c.panning = e.keptPanning;
    c.flags = 0;
}
// The delay is counted in ticks at the speed in force now: y = 2 at speed 6 gives 12. A later
// speed change does not rescale it.
void rowPatternDelay(EffectContext&, std::uint8_t, std::uint8_t, std::uint8_t y) { song.patternDelay = y * song.speed; }

// The test for zero must come first, as it guards the modulo. With y = 3 the note restarts on
// ticks 3, 6 and so on.
void tickRetrigger(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    if (y != 0 && song.tick % y == 0) e.channel.flags |= ChangeStartNote | ChangeVolume | ChangePeriod;
}
// The note is silenced through its volume and the voice is not stopped, so a later volume command
// can make it heard again.
void tickNoteCut(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    if (song.tick != y) return;
    e.channel.volume = 0;
    e.channel.flags |= ChangeVolume;
}
void tickNoteDelay(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t y) {
    Channel& c = e.channel;
    // Until the chosen tick, and after it, the flags are cleared so that no change is applied. A y
    // that no tick of the row reaches leaves the note unstarted.
    if (song.tick != y) {
        c.flags = 0;
        return;
    }
    resetNoteStart(c);
    c.volume = e.sample.volume;
    c.volumeEnvelopeOutput = c.volumeEnvelopeOutput > 9 ? 64 : 0;
    c.period = c.notePeriod;
    c.flags |= ChangeStartNote | ChangeVolume | ChangePeriod;
    // This has to come last: a volume in the column replaces the sample's default set above, and a
    // tone portamento there takes ChangeStartNote away again.
    volumeColumnRow(e);
}

// rowExtended and tickExtended index with x unchecked; a nibble cannot exceed 15, so sixteen
// entries suffice.
static_assert(ExtendedEffectTypeCount == 16, "the extended tables are indexed by a nibble");
constexpr auto extendedRow = byType<ExtendedEffectTypeCount>({
    {ExtendedFinePortamentoUp, rowFinePortamentoUp},
    {ExtendedFinePortamentoDown, rowFinePortamentoDown},
    {ExtendedVibratoWaveform, rowVibratoWaveform},
    {ExtendedFinetune, rowFinetune},
    {ExtendedPatternLoop, rowPatternLoop},
    {ExtendedTremoloWaveform, rowTremoloWaveform},
    {ExtendedSetPanning, rowSetPanningCoarse},
    {ExtendedFineVolumeUp, rowFineVolumeUp},
    {ExtendedFineVolumeDown, rowFineVolumeDown},
    {ExtendedNoteDelay, rowNoteDelay},
    {ExtendedPatternDelay, rowPatternDelay},
});
// Note delay is the one extended effect with both forms. Retrigger and note cut do nothing on tick
// 0, and the others do nothing after it.
constexpr auto extendedTick = byType<ExtendedEffectTypeCount>({
    {ExtendedRetrigger, tickRetrigger},
    {ExtendedNoteCut, tickNoteCut},
    {ExtendedNoteDelay, tickNoteDelay},
});

// ---- Effects, row form ----

void rowPortamento(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) {
    // Both directions use this handler and so share one memory; the tick handler decides which way
    // to slide. Nothing moves on tick 0.
    if (p != 0) e.channel.portamentoMemory = p;
}
void rowTonePortamento(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) {
    if (p != 0) e.channel.portamentoSpeed = p;
    aimTonePortamento(e.channel);
}
// The nibbles are remembered separately, so 0x40 sets the speed to 4 and keeps the depth. The
// vibrato already acts on tick 0, whereas rowTremolo only stores its settings.
void rowVibrato(EffectContext& e, std::uint8_t, std::uint8_t x, std::uint8_t y) {
    Channel& c = e.channel;
    if (x != 0) c.vibratoSpeed = x;
    if (y != 0) c.vibratoDepth = std::int8_t(y);
    vibrato(c);
}
void rowTonePortamentoSlide(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) {
    // The parameter belongs to the volume slide alone; the portamento goes on at the speed set
    // before.
    rememberVolumeSlide(e.channel, p);
    aimTonePortamento(e.channel);
}
void rowVibratoSlide(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) {
    rememberVolumeSlide(e.channel, p);
    vibrato(e.channel);
}
void rowTremolo(EffectContext& e, std::uint8_t, std::uint8_t x, std::uint8_t y) {
    Channel& c = e.channel;
    if (x != 0) c.tremoloSpeed = x;
    if (y != 0) c.tremoloDepth = y;
}
void rowSetPanning(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) {
    e.channel.panning = p;
    e.channel.flags |= ChangePanning;
}
void rowSampleOffset(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) {
    Channel& c = e.channel;
    // The offset is in steps of 256, so 0x10 means 4096. It is remembered before the voice is
    // tested, so a channel without a voice still keeps it for a later zero parameter.
    if (p != 0) c.sampleOffsetMemory = p * 256;
    const std::uint32_t loopEnd = e.sample.loopStart + e.sample.loopLength;
    if (!c.voice) return;
    // An offset must lie before the end of the loop. One at or past it cancels the note start and
    // rewinds the voice, and startOffset is cleared so that no earlier offset remains in force.
    if (std::uint32_t(c.sampleOffsetMemory) < loopEnd) {
        c.voice->startOffset = c.sampleOffsetMemory;
        return;
    }
    c.flags &= std::uint8_t(~ChangeStartNote);
    c.voice->position = 0;
    c.voice->positionFraction = 0;
    c.voice->startOffset = 0;
}
void rowVolumeSlide(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) { rememberVolumeSlide(e.channel, p); }
// A position past the song's end falls back to 0. jumpSeen tells a later pattern break to keep
// this position and change only the row; a jump handled after a break sets the row back to 0.
void rowPositionJump(EffectContext&, std::uint8_t p, std::uint8_t, std::uint8_t) {
    nextRowRequest().store(0);
    nextPositionRequest().store(p < song.songLength ? p : 0);
    song.jumpSeen = true;
}
void rowSetVolume(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) { e.channel.volume = p; }
// The parameter is read as two decimal digits, so 0x32 means row 32, not 50. Without a jump the
// break moves to the next position, or to 0 after the last.
void rowPatternBreak(EffectContext&, std::uint8_t, std::uint8_t x, std::uint8_t y) {
    nextRowRequest().store(10 * x + y);
    if (!song.jumpSeen) {
        const std::uint32_t next = song.songPosition + 1;
        nextPositionRequest().store(next < song.songLength ? std::int32_t(next) : 0);
    }
}
void rowExtended(EffectContext& e, std::uint8_t p, std::uint8_t x, std::uint8_t y) { extendedRow[x](e, p, x, y); }
// Values below 0x20 set the ticks per row, and the rest set the tick's length: 125 gives 960
// samples. The divisor is thus at least 32 and cannot be zero.
void rowSpeed(EffectContext&, std::uint8_t p, std::uint8_t, std::uint8_t) {
    if (p < 0x20) {
        song.speed = p;
    } else {
        song.samplesPerTick = 120000u / p;
    }
}
void rowGlobalVolume(EffectContext&, std::uint8_t p, std::uint8_t, std::uint8_t) { song.globalVolume = p; }
void rowGlobalVolumeSlide(EffectContext&, std::uint8_t p, std::uint8_t, std::uint8_t) {
    if (p != 0) song.globalVolumeSlideMemory = p;
}
void rowEnvelopePosition(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) {
    // The instrument can be null, and the position is moved only while its volume envelope is
    // switched on.
    if (e.instrument && (e.instrument->volumeType & EnvelopeOn)) setEnvelopePosition(e.channel, *e.instrument, p);
}
void rowPanningSlide(EffectContext& e, std::uint8_t p, std::uint8_t, std::uint8_t) {
    if (p == 0) return;
    e.channel.panningSlideMemory = p;
    e.channel.flags |= ChangePanning;
}
void rowMultiRetrigger(EffectContext& e, std::uint8_t p, std::uint8_t x, std::uint8_t y) {
    // Only a wholly zero parameter keeps the old settings; otherwise both nibbles are replaced.
    // 0x30 therefore sets the interval to 0, which stops the retriggering.
    if (p == 0) return;
    e.channel.retriggerVolumeType = x;
    e.channel.retriggerInterval = y;
}
void rowTremor(EffectContext& e, std::uint8_t p, std::uint8_t x, std::uint8_t y) {
    Channel& c = e.channel;
    if (p != 0) {
        c.tremorOnTime = x;
        c.tremorOffTime = y;
    }
    // The counter advances on tick 0 too, so the on and off times run on across rows.
    tremorStep(c);
}
void rowExtraFinePortamento(EffectContext& e, std::uint8_t, std::uint8_t x, std::uint8_t y) {
    Channel& c = e.channel;
    // The amount is used unscaled, a quarter of the fine portamento's step: y = 3 moves the period
    // by 3, not 12. Any x other than 1 or 2 does nothing.
    if (x == 1) {
        if (y != 0) c.extraFinePortamentoUpMemory = y;
        addPeriod(c, -c.extraFinePortamentoUpMemory);
    } else if (x == 2) {
        if (y != 0) c.extraFinePortamentoDownMemory = y;
        addPeriod(c, c.extraFinePortamentoDownMemory);
    }
}

// Arpeggio has no row form; key off needs none (the row start releases the note).
constexpr auto rowHandlers = byType<EffectTypeCount>({
    {EffectPortamentoUp, rowPortamento},
    {EffectPortamentoDown, rowPortamento},
    {EffectTonePortamento, rowTonePortamento},
    {EffectVibrato, rowVibrato},
    {EffectTonePortamentoVolumeSlide, rowTonePortamentoSlide},
    {EffectVibratoVolumeSlide, rowVibratoSlide},
    {EffectTremolo, rowTremolo},
    {EffectSetPanning, rowSetPanning},
    {EffectSampleOffset, rowSampleOffset},
    {EffectVolumeSlide, rowVolumeSlide},
    {EffectPositionJump, rowPositionJump},
    {EffectSetVolume, rowSetVolume},
    {EffectPatternBreak, rowPatternBreak},
    {EffectExtended, rowExtended},
    {EffectSpeed, rowSpeed},
    {EffectGlobalVolume, rowGlobalVolume},
    {EffectGlobalVolumeSlide, rowGlobalVolumeSlide},
    {EffectEnvelopePosition, rowEnvelopePosition},
    {EffectPanningSlide, rowPanningSlide},
    {EffectMultiRetrigger, rowMultiRetrigger},
    {EffectTremor, rowTremor},
    {EffectExtraFinePortamento, rowExtraFinePortamento},
});

// ---- Effects, tick form ----

void tickArpeggio(EffectContext& e, std::uint8_t p, std::uint8_t x, std::uint8_t y) {
    if (p == 0) return;
    Channel& c = e.channel;
    const std::uint32_t phase = song.tick % 3;
    // The ticks cycle through the note itself, x semitones and y semitones. For 0x47, tick 1 uses
    // 4, tick 2 uses 7 and tick 3 is back at the note.
    const int semitones = phase == 1 ? x : phase == 2 ? y : 0;
    if (song.flags & SongLinear) {
        c.periodOffset = 64 * semitones;
    } else {
        // Here a semitone is no fixed number of period units, so the offset is the difference
        // between the two notes' periods for this sample.
        c.periodOffset = amigaPeriod(c.realNote + semitones, e.sample) - amigaPeriod(c.realNote, e.sample);
    }
    c.flags |= ChangePeriod;
}
void tickPortamentoUp(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) {
    Channel& c = e.channel;
    const std::int64_t period = std::int64_t(c.period) - 4 * c.portamentoMemory;
    // The period is held at 1 or more, so a slide up cannot take it to zero or below: from 10 with
    // a memory of 5, 10 - 20 becomes 1.
    c.period = period < 1 ? 1 : saturate(period);
    c.flags |= ChangePeriod;
}
void tickPortamentoDown(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) {
    addPeriod(e.channel, 4 * e.channel.portamentoMemory);
    e.channel.flags |= ChangePeriod;
}
void tickTonePortamento(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) { tonePortamentoStep(e.channel); }
void tickVibrato(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) { vibrato(e.channel); }
void tickTonePortamentoSlide(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) {
    tonePortamentoStep(e.channel);
    volumeSlide(e.channel);
}
void tickVibratoSlide(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) {
    vibrato(e.channel);
    volumeSlide(e.channel);
}
void tickTremolo(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) { tremolo(e.channel); }
void tickVolumeSlide(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) { volumeSlide(e.channel); }
void tickExtended(EffectContext& e, std::uint8_t p, std::uint8_t x, std::uint8_t y) { extendedTick[x](e, p, x, y); }
void tickGlobalVolumeSlide(EffectContext&, std::uint8_t, std::uint8_t, std::uint8_t) {
    // The nibbles are read as in volumeSlide, but the memory and the volume belong to the whole
    // song, not to a channel.
    const int x = song.globalVolumeSlideMemory >> 4;
    const int amount = x != 0 ? x : -(song.globalVolumeSlideMemory & 15);
    song.globalVolume = saturate(std::int64_t(song.globalVolume) + amount);
}
void tickPanningSlide(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) {
    Channel& c = e.channel;
    const int x = c.panningSlideMemory >> 4;
    const int y = c.panningSlideMemory & 15;
    const std::int64_t panning = std::int64_t(c.panning) + (x != 0 ? x : -y);
    // Each direction needs a limit only at the end it moves towards: 250 plus 8 stops at 255, and
    // 4 minus 10 stops at 0.
    if (x != 0) {
        c.panning = panning > 255 ? 255 : std::int32_t(panning);
    } else {
        c.panning = panning < 0 ? 0 : std::int32_t(panning);
    }
    c.flags |= ChangePanning;
}
void tickMultiRetrigger(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) {
    Channel& c = e.channel;
    // The zero test guards the modulo, as no interval may have been set yet. Type 0 restarts the
    // note without touching its volume or raising ChangeVolume.
    if (c.retriggerInterval == 0 || song.tick % c.retriggerInterval != 0) return;
    c.flags |= ChangeStartNote;
    if (c.retriggerVolumeType == 0) return;
    c.volume = saturate(retriggerVolume[c.retriggerVolumeType & 15](c.volume));
    c.flags |= ChangeVolume;
}
void tickTremor(EffectContext& e, std::uint8_t, std::uint8_t, std::uint8_t) { tremorStep(e.channel); }

// The types above tremor have no tick form.
constexpr auto tickHandlers = byType<EffectTremor + 1>({
    {EffectArpeggio, tickArpeggio},
    {EffectPortamentoUp, tickPortamentoUp},
    {EffectPortamentoDown, tickPortamentoDown},
    {EffectTonePortamento, tickTonePortamento},
    {EffectVibrato, tickVibrato},
    {EffectTonePortamentoVolumeSlide, tickTonePortamentoSlide},
    {EffectVibratoVolumeSlide, tickVibratoSlide},
    {EffectTremolo, tickTremolo},
    {EffectVolumeSlide, tickVolumeSlide},
    {EffectExtended, tickExtended},
    {EffectGlobalVolumeSlide, tickGlobalVolumeSlide},
    {EffectPanningSlide, tickPanningSlide},
    {EffectMultiRetrigger, tickMultiRetrigger},
    {EffectTremor, tickTremor},
});

template <std::size_t N>
void dispatch(const std::array<Handler, N>& table, EffectContext& e) {
    const Cell& cell = e.cell;
    // N comes from the table passed in, so this test fits both tables although the tick table ends
    // at tremor. It must precede the lookup, as the cell's type may lie beyond either. The
    // parameter is then split, 0x47 into x = 4 and y = 7.
    if (cell.effect >= N) return;
    table[cell.effect](e, cell.parameter, std::uint8_t(cell.parameter >> 4), std::uint8_t(cell.parameter & 15));
}

}  // namespace

// The halved wave goes to periodOffset and not to period, so the swing never accumulates in the
// note's pitch. The effects and the volume column share this function and its settings.
void vibrato(Channel& c) {
    c.periodOffset = waveValue(c.vibratoPosition, c.vibratoSpeed, c.vibratoDepth, c.waveControl & 15) >> 1;
    c.flags |= ChangePeriod;
}

// Moves the period towards the target by four times the speed and stops exactly on it. From 100
// with speed 5 and target 110, 120 would overshoot, so the result is 110. Once there, only the
// flag is raised.
void tonePortamentoStep(Channel& c) {
    c.flags |= ChangePeriod;
    const std::int64_t step = 4 * c.portamentoSpeed;
    const std::int64_t period = c.period;
    const std::int64_t target = c.portamentoTarget;
    if (period < target) {
        c.period = std::int32_t(period + step >= target ? target : period + step);
    } else if (period > target) {
        c.period = std::int32_t(period - step <= target ? target : period - step);
    }
}

// The comparison comes before the count, so each phase lasts one call longer than its setting.
// With on = 2 and off = 1, counters 0 to 2 sound, 3 and 4 are silent, and then the count restarts.
// Silence is an offset cancelling the volume, which itself stays intact.
void tremorStep(Channel& c) {
    c.flags |= ChangeVolume;
    const int counter = c.tremorCounter;
    const int on = c.tremorOnTime;
    if (counter > on) c.volumeOffset = saturate(-std::int64_t(c.volume));
    c.tremorCounter = counter > on + c.tremorOffTime ? 0 : std::uint8_t(counter + 1);
}

// The high nibble picks the handler and is at most 15, so the lookup needs no range check. Besides
// the row start, tickNoteDelay calls this when its note begins.
void volumeColumnRow(EffectContext& e) {
    const std::uint8_t v = e.cell.volume;
    columnRow[v >> 4](e, v, v & 15);
}

void volumeColumnTick(EffectContext& e) {
    const std::uint8_t v = e.cell.volume;
    columnTick[v >> 4](e, v, v & 15);
}

void rowEffect(EffectContext& e) { dispatch(rowHandlers, e); }

void tickEffect(EffectContext& e) { dispatch(tickHandlers, e); }

}  // namespace xm
