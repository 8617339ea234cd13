// The in-memory song: records filled by the loader, played by the sequencer and the mixer.
// Field order and widths are part of the design; the loader copies some straight from the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xm {

// One allocation per sample: this header, then length + 4 signed 16-bit values.
struct Sample {
    std::uint32_t length;      // frames
    std::uint32_t loopStart;   // frames, <= length
    std::uint32_t loopLength;  // frames; loopStart + loopLength <= length
    std::uint8_t volume;       // 0..64
    std::int8_t finetune;      // 1/128 semitone
    std::uint8_t is16Bit;      // 0 or 1, as in the file
    std::uint8_t panning;      // 0..255
    std::int8_t relativeNote;
    std::uint8_t compression;  // the header's reserved byte; 0xAD marks compressed data
    std::uint8_t loopType;     // 0 none, 1 forward, 2 ping-pong
    // A short forward loop repeated whole to at least unrolledMinimum frames, with the guard value
    // behind (unrolledFrames + 1 values, or null): the mixer passes over the copies in one go.
    const std::int16_t* unrolled;
    std::uint32_t unrolledFrames;  // a whole multiple of loopLength, or 0

    // Room for 3 values past the length: the guard behind the loop end, and the odd last
    // nibble pair of the compressed form.
    static constexpr std::uint32_t spareValues = 3;

    std::int16_t* data() { return reinterpret_cast<std::int16_t*>(reinterpret_cast<char*>(this) + dataOffset()); }
    const std::int16_t* data() const {
        return reinterpret_cast<const std::int16_t*>(reinterpret_cast<const char*>(this) + dataOffset());
    }
    static constexpr std::size_t dataOffset() { return (sizeof(Sample) + 15) & ~std::size_t(15); }
    static constexpr std::size_t allocationSize(std::uint32_t frames) {
        return dataOffset() + (std::size_t(frames) + spareValues + 1) * sizeof(std::int16_t);
    }
};

enum LoopType : std::uint8_t { LoopNone = 0, LoopForward = 1, LoopPingPong = 2 };

// Length 0, no loop, with zeroed data behind it so that nothing reads outside it.
extern Sample& emptySample;

struct EnvelopePoint {
    std::uint16_t x;  // tick
    std::uint16_t y;  // 0..64 (panning: 32 is the centre)
};

constexpr int maxEnvelopePoints = 12;
enum EnvelopeTypeBits : std::uint8_t { EnvelopeOn = 1, EnvelopeSustain = 2, EnvelopeLoop = 4 };

struct Instrument {
    Sample* samples[16];  // null where the instrument has fewer samples
    // From here on the 208 bytes of the file's instrument header that follow its
    // sample-header-size field, in the file's order.
    std::uint8_t keymap[96];  // 0-based sample number per note
    EnvelopePoint volumeEnvelope[maxEnvelopePoints];
    EnvelopePoint panningEnvelope[maxEnvelopePoints];
    std::uint8_t volumePoints;
    std::uint8_t panningPoints;
    std::uint8_t volumeSustain;
    std::uint8_t volumeLoopStart;
    std::uint8_t volumeLoopEnd;
    std::uint8_t panningSustain;
    std::uint8_t panningLoopStart;
    std::uint8_t panningLoopEnd;
    std::uint8_t volumeType;   // EnvelopeTypeBits
    std::uint8_t panningType;  // EnvelopeTypeBits
    std::uint8_t vibratoType;
    std::uint8_t vibratoSweep;
    std::uint8_t vibratoDepth;
    std::uint8_t vibratoRate;
    std::uint16_t fadeout;  // twice the file's value
};
constexpr std::size_t instrumentFileBytes = 208;
static_assert(offsetof(Instrument, fadeout) + sizeof(std::uint16_t) - offsetof(Instrument, keymap) ==
                  instrumentFileBytes,
              "the file's instrument bytes must map onto the record as they stand");

// A cell's effect byte: 0-9, A-F, then G = 0x10 .. X = 0x21. The letters without a name do nothing.
enum EffectType : std::uint8_t {
    EffectArpeggio = 0x0,
    EffectPortamentoUp = 0x1,
    EffectPortamentoDown = 0x2,
    EffectTonePortamento = 0x3,
    EffectVibrato = 0x4,
    EffectTonePortamentoVolumeSlide = 0x5,
    EffectVibratoVolumeSlide = 0x6,
    EffectTremolo = 0x7,
    EffectSetPanning = 0x8,
    EffectSampleOffset = 0x9,
    EffectVolumeSlide = 0xA,
    EffectPositionJump = 0xB,
    EffectSetVolume = 0xC,
    EffectPatternBreak = 0xD,
    EffectExtended = 0xE,  // the parameter's high nibble picks an ExtendedEffectType
    EffectSpeed = 0xF,
    EffectGlobalVolume = 0x10,         // G
    EffectGlobalVolumeSlide = 0x11,    // H
    EffectKeyOff = 0x14,               // K
    EffectEnvelopePosition = 0x15,     // L
    EffectPanningSlide = 0x19,         // P
    EffectMultiRetrigger = 0x1B,       // R
    EffectTremor = 0x1D,               // T
    EffectExtraFinePortamento = 0x21,  // X
    EffectTypeCount = 0x22,
};

// Effect E's kinds, by the parameter's high nibble.
enum ExtendedEffectType : std::uint8_t {
    ExtendedFinePortamentoUp = 0x1,
    ExtendedFinePortamentoDown = 0x2,
    ExtendedVibratoWaveform = 0x4,
    ExtendedFinetune = 0x5,
    ExtendedPatternLoop = 0x6,
    ExtendedTremoloWaveform = 0x7,
    ExtendedSetPanning = 0x8,
    ExtendedRetrigger = 0x9,
    ExtendedFineVolumeUp = 0xA,
    ExtendedFineVolumeDown = 0xB,
    ExtendedNoteCut = 0xC,
    ExtendedNoteDelay = 0xD,
    ExtendedPatternDelay = 0xE,
    ExtendedEffectTypeCount = 0x10,
};

struct Cell {
    std::uint8_t note;        // 0 none, 1..96 notes, 97 key off
    std::uint8_t instrument;  // 0 none, else 1-based
    std::uint8_t volume;      // volume column byte
    std::uint8_t effect;      // EffectType
    std::uint8_t parameter;
};
static_assert(sizeof(Cell) == 5);

struct Pattern {
    std::uint16_t rows;
    std::uint16_t packedSize;  // bytes of packed cells, as stored; 0: no cell data follows
    Cell* cells;               // rows x channels, row by row; null: every cell empty
};

// Mixer voice; two per channel.
struct Voice {
    std::int32_t volume;       // 0..127
    std::int32_t panning;      // 0 (left) ..255 (right)
    std::int32_t startOffset;  // frames; where the next note starts (effect 9)
    std::int32_t rightTarget;  // 0..127
    std::int32_t leftTarget;   // 0..127
    std::uint32_t position;    // whole frames into the sample data
    std::uint32_t stepFraction;
    std::uint32_t stepWhole;  // step = stepWhole + stepFraction / 2^32 frames per output frame
    std::int32_t rampKey;     // rightTarget | leftTarget << 16 of the ramp in progress
    std::int32_t rightRampStep;
    std::int32_t leftRampStep;
    const Sample* sample;            // null: silent, skipped
    std::uint32_t positionFraction;  // 2^-32 frame
    std::int32_t currentRight;       // volume x 128
    std::int32_t currentLeft;        // volume x 128
    std::uint16_t rampFramesLeft;
    std::uint8_t direction;  // 0 forward, 1 backward (ping-pong)
};

enum ChangeFlags : std::uint8_t {
    ChangePeriod = 1,
    ChangeVolume = 2,
    ChangePanning = 4,
    ChangeStartNote = 8,
};

struct Channel {
    std::uint8_t note;        // 0..95, the last note given
    std::uint8_t flags;       // ChangeFlags, consumed by updateVoice
    std::uint8_t instrument;  // 0-based, the last instrument given
    Voice* voice;             // current voice, one of the channel's two
    std::int32_t period;
    std::int32_t volume;        // nominally 0..64, not clamped
    std::int32_t volumeOffset;  // tremolo, tremor; one tick
    std::int32_t periodOffset;  // vibrato, arpeggio, auto-vibrato; one tick
    std::int32_t panning;       // 0..255
    std::int32_t volumeEnvelopeTick;
    std::int32_t volumeEnvelopeIndex;
    std::int32_t volumeEnvelopeSlope;  // 16.16 per tick
    std::int32_t panningEnvelopeTick;
    std::int32_t panningEnvelopeIndex;
    std::int32_t panningEnvelopeSlope;  // 16.16 per tick
    std::int32_t autoVibratoSweep;
    std::int32_t autoVibratoPosition;  // 0..255
    std::uint8_t released;
    std::uint8_t volumeEnvelopeFinished;
    std::uint8_t panningEnvelopeFinished;
    std::int32_t volumeEnvelopeValue;    // 16.16
    std::int32_t volumeEnvelopeOutput;   // 0..64
    std::int32_t fadeoutVolume;          // 0..65536
    std::int32_t panningEnvelopeValue;   // 16.16
    std::int32_t panningEnvelopeOutput;  // 0..64
    std::int32_t notePeriod;             // the default target of tone portamento
    std::int32_t sampleOffsetMemory;     // parameter x 256
    std::int32_t portamentoTarget;
    std::uint8_t patternLoopCount;
    std::int32_t patternLoopRow;
    std::uint8_t realNote;  // note + the sample's relative note, as a byte
    std::uint8_t lastEffect;
    std::uint8_t portamentoMemory;  // shared by effects 1 and 2
    std::uint8_t extraFinePortamentoDownMemory;
    std::uint8_t extraFinePortamentoUpMemory;
    std::uint8_t volumeSlideMemory;  // shared by A, 5 and 6
    std::uint8_t panningSlideMemory;
    std::uint8_t retriggerVolumeType;
    std::uint8_t retriggerInterval;
    std::uint8_t portamentoSpeed;
    std::uint8_t vibratoPosition;
    std::uint8_t vibratoSpeed;
    std::int8_t vibratoDepth;
    std::uint8_t tremoloPosition;
    std::uint8_t tremoloSpeed;
    std::uint8_t tremoloDepth;
    std::uint8_t tremorCounter;
    std::uint8_t tremorOnTime;
    std::uint8_t tremorOffTime;
    std::uint8_t waveControl;           // vibrato waveform low nibble, tremolo waveform high nibble
    std::int8_t fineVolumeSlideMemory;  // shared by EA and EB
    std::uint8_t finePortamentoUpMemory;
    std::uint8_t finePortamentoDownMemory;
};

enum SongFlags : std::uint16_t { SongLinear = 1 };

constexpr int maxChannels = 64;

struct Song {
    // Filled by the loader.
    Pattern* patterns;           // patternCount slots
    Instrument* instruments;     // instrumentCount records
    Channel* channels;           // channelCount records
    Voice* voices;               // 2 x channelCount, channel c owns voices 2c and 2c + 1
    std::uint32_t channelCount;  // 1..64
    std::uint16_t songLength;    // 1..256
    std::uint16_t restartPosition;
    std::uint16_t patternCount;  // pattern slots
    std::uint8_t instrumentCount;
    std::uint16_t flags;  // SongFlags
    std::uint16_t defaultTempo;
    std::uint16_t defaultBpm;
    std::uint8_t orders[256];

    // Playing state.
    std::uint32_t framesLeftInTick;
    std::uint32_t tick;          // 0 on a row's first tick
    std::uint32_t speed;         // ticks per row
    std::uint32_t patternDelay;  // extra ticks of the current row
    std::uint32_t songPosition;
    std::uint32_t row;
    std::int32_t nextSongPosition;  // -1: no request
    std::int32_t nextRow;           // -1: no request
    std::int32_t globalVolume;      // 64 at load, not clamped
    std::uint32_t samplesPerTick;   // 120000 / BPM
    std::uint8_t globalVolumeSlideMemory;
    bool jumpSeen;  // a position jump came earlier in the current row
    bool ended;     // reached its end with stopAtEnd: only silence is rendered from there on
    // Ticks leave the mixer voices as they are: rows, speeds, delays and jumps go on as ever
    // (none of them looks at a voice), nothing sounds. For counting a song's frames.
    bool voicesIdle;
};

// The one song of the player. Zeroed by the loader before it fills it.
extern Song song;

}  // namespace xm
