// Plays the loaded song tick by tick: row starts and position requests, notes and instruments
// into channel state, and every channel handed to updateVoice.
#include "music/Effects.h"

namespace xm {

namespace {

constexpr Cell emptyCell{};
// A song position whose pattern is not there plays as this many empty rows, like the empty
// patterns the loader makes for numbers the order list names beyond the stored ones.
constexpr std::uint32_t missingPatternRows = 64;

struct PatternView {
    const Cell* cells;   // null: every cell empty
    std::uint32_t rows;  // at least 1: a pattern of 0 rows plays as one empty row
};

PatternView patternAt(std::uint32_t songPosition) {
    if (!song.patterns || songPosition >= 256) return {nullptr, missingPatternRows};
    const std::uint8_t number = song.orders[songPosition];
    if (number >= song.patternCount) return {nullptr, missingPatternRows};
    const Pattern& p = song.patterns[number];
    if (p.rows == 0) return {nullptr, 1};
    return {p.cells, p.rows};
}

std::uint32_t channelLimit() {
    if (!song.channels) return 0;
    return song.channelCount < std::uint32_t(maxChannels) ? song.channelCount : std::uint32_t(maxChannels);
}

const Cell& cellAt(const PatternView& p, std::uint32_t row, std::uint32_t channel) {
    if (!p.cells || row >= p.rows) return emptyCell;
    return p.cells[std::size_t(row) * song.channelCount + channel];
}

std::uint32_t validPosition(std::int64_t position) {
    return position >= 0 && position < song.songLength ? std::uint32_t(position) : 0;
}

void stepEnvelopes(Channel& c, const Instrument* ins, bool rowStart) {
    if (ins && (ins->volumeType & EnvelopeOn)) {
        stepEnvelope(c, *ins, EnvelopeKind::Volume);
    } else if (rowStart && c.released) {
        c.volumeEnvelopeOutput = 0;  // key off silences an instrument without volume envelope
    }
    if (ins && (ins->panningType & EnvelopeOn)) stepEnvelope(c, *ins, EnvelopeKind::Panning);
}

void fadeOut(Channel& c, const Instrument* ins) {
    const std::int32_t amount = ins ? ins->fadeout : 0;
    c.fadeoutVolume = c.fadeoutVolume > amount ? c.fadeoutVolume - amount : 0;
}

void startInstrument(Channel& c, const Sample& sample) {
    resetNoteStart(c);
    c.volume = sample.volume;
    c.panning = sample.panning;
    c.volumeEnvelopeOutput = 64;
    c.panningEnvelopeOutput = 32;
    c.flags |= ChangeVolume | ChangePanning;
}

void rowChannel(Channel& c, const Cell& cell) {
    const bool tonePortamento = cell.effect == EffectTonePortamento || cell.effect == EffectTonePortamentoVolumeSlide;
    const bool hasNote = cell.note >= 1 && cell.note <= 96;
    if (!tonePortamento) {
        if (cell.instrument) c.instrument = std::uint8_t(cell.instrument - 1);
        if (hasNote) c.note = std::uint8_t(cell.note - 1);
    }
    const Instrument* ins = channelInstrument(c);
    const Sample& sample = channelSample(c);
    EffectContext context{c, cell, ins, sample, c.period, c.volume, c.panning};

    // Tremolo leaves its last offset behind in the volume.
    if (cell.effect != EffectTremolo && c.lastEffect == EffectTremolo)
        c.volume = saturate(std::int64_t(c.volume) + c.volumeOffset);
    c.lastEffect = cell.effect;
    c.volumeOffset = 0;
    c.periodOffset = 0;
    c.flags = ChangePeriod | ChangeVolume;

    if (hasNote) {
        c.realNote = std::uint8_t(cell.note - 1 + sample.relativeNote);
        c.notePeriod = notePeriod(c.realNote, sample);
        if (!tonePortamento) c.period = c.notePeriod;
        c.flags |= ChangeStartNote;
    }
    if (cell.instrument) startInstrument(c, sample);
    volumeColumnRow(context);
    if (cell.note >= 97 || cell.effect == EffectKeyOff) c.released = 1;
    stepEnvelopes(c, ins, true);
    if (c.released) fadeOut(c, ins);
    rowEffect(context);
    if (!song.voicesIdle) updateVoice(c, ins, sample);
}

void tickChannel(Channel& c, const Cell& cell) {
    const Instrument* ins = channelInstrument(c);
    const Sample& sample = channelSample(c);
    EffectContext context{c, cell, ins, sample, c.period, c.volume, c.panning};
    c.volumeOffset = 0;
    c.periodOffset = 0;
    c.flags = 0;
    stepEnvelopes(c, ins, false);
    if (c.released) {
        fadeOut(c, ins);
        c.flags |= ChangeVolume;
    }
    volumeColumnTick(context);
    tickEffect(context);
    if (!song.voicesIdle) updateVoice(c, ins, sample);
}

// After a row: where the next one is, unless an effect or xmSetOrder asked already. At the end
// of the song with stopAtEnd both requests stay empty, and the next row start ends the song.
void scheduleFollowingRow(std::uint32_t rows) {
    std::int32_t none = -1;
    if (song.row + 1 < rows) {
        nextRowRequest().compare_exchange_strong(none, std::int32_t(song.row + 1));
        return;
    }
    std::uint32_t position = song.songPosition + 1;
    if (position >= song.songLength) {
        if (player.stopAtEnd) return;
        position = validPosition(song.restartPosition);
    }
    // A request written meanwhile wins over these.
    if (!nextRowRequest().compare_exchange_strong(none, 0)) return;
    none = -1;
    nextPositionRequest().compare_exchange_strong(none, std::int32_t(position));
}

// The first tick of a row; false when the song has ended with stopAtEnd (nothing changes then).
bool startRow() {
    if (nextRowRequest().load() == -1 && nextPositionRequest().load() == -1 && player.stopAtEnd) return false;
    const std::int32_t position = nextPositionRequest().exchange(-1);
    const std::int32_t row = nextRowRequest().exchange(-1);
    if (position != -1) song.songPosition = validPosition(position);
    if (row != -1) song.row = std::uint32_t(row);
    if (position == -1 && row == -1) {
        // Ended without stopAtEnd having been set when the end was reached.
        song.songPosition = validPosition(song.restartPosition);
        song.row = 0;
    }
    const PatternView pattern = patternAt(song.songPosition);
    if (song.row >= pattern.rows) song.row = 0;  // also a break to a row the pattern lacks
    song.jumpSeen = false;
    processRow();
    if (nextRowRequest().load() == -1) scheduleFollowingRow(pattern.rows);
    return true;
}

}  // namespace

void resetNoteStart(Channel& c) {
    c.fadeoutVolume = 65536;
    c.volumeEnvelopeTick = c.volumeEnvelopeIndex = c.volumeEnvelopeSlope = 0;
    c.panningEnvelopeTick = c.panningEnvelopeIndex = c.panningEnvelopeSlope = 0;
    c.volumeEnvelopeFinished = c.panningEnvelopeFinished = 0;
    c.autoVibratoSweep = c.autoVibratoPosition = 0;
    c.released = 0;
    // Waveforms 4..7 keep their position across notes.
    if ((c.waveControl & 15) < 4) c.vibratoPosition = 0;
    if ((c.waveControl >> 4) < 4) c.tremoloPosition = 0;
}

const Instrument* channelInstrument(const Channel& channel) {
    if (!song.instruments || channel.instrument >= song.instrumentCount) return nullptr;
    return &song.instruments[channel.instrument];
}

const Sample& channelSample(const Channel& channel) {
    const Instrument* ins = channelInstrument(channel);
    if (!ins || channel.note >= 96) return emptySample;
    const std::uint8_t slot = ins->keymap[channel.note];
    if (slot >= 16 || !ins->samples[slot]) return emptySample;
    return *ins->samples[slot];
}

void processRow() {
    const PatternView pattern = patternAt(song.songPosition);
    const std::uint32_t n = channelLimit();
    for (std::uint32_t c = 0; c < n; ++c) rowChannel(song.channels[c], cellAt(pattern, song.row, c));
}

void processTick() {
    const PatternView pattern = patternAt(song.songPosition);
    const std::uint32_t n = channelLimit();
    for (std::uint32_t c = 0; c < n; ++c) tickChannel(song.channels[c], cellAt(pattern, song.row, c));
}

bool advanceTick() {
    if (song.tick != 0) {
        processTick();
    } else if (!startRow()) {
        return false;
    }
    song.tick += 1;
    if (song.tick >= song.speed + song.patternDelay) {
        song.patternDelay = 0;
        song.tick = 0;
    }
    // A tick of no frames would never let a block fill; the loader never gives one.
    song.framesLeftInTick = song.samplesPerTick ? song.samplesPerTick : 1;
    return true;
}

void requestOrder(std::uint16_t songPosition) {
    // Row first, then the position: a row start between the two goes to row 0 of the current
    // pattern, and the new position follows one row later.
    nextRowRequest().store(0, std::memory_order_relaxed);
    nextPositionRequest().store(std::int32_t(validPosition(songPosition)), std::memory_order_release);
}

}  // namespace xm
