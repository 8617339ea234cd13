// What the player's units call of each other. Not for use outside music/ and its own tests and
// benchmarks of its internals (tests/music, tests/song, the playback fuzzer, the mixer benchmark).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "MixerWide.h"
#include "ModuleCheck.h"
#include "Offline.h"
#include "Playing.h"
#include "Song.h"

namespace xm {

// ---- Player-wide state (Player.cpp) ----
// The words the controls write while the feed thread reads them are atomic.
struct PlayerState {
    std::atomic<std::uint32_t> masterVolume;  // 0..32768; 0: never set
    std::atomic<std::uint8_t> paused;
    std::atomic<std::uint8_t> muted;  // output silent, song running
    std::uint8_t stopAtEnd;           // written before the feed thread starts
    char songTitle[21];
};
extern PlayerState player;

// ---- Player (Player.cpp) ----
// The teardown: ends the feed thread, closes the device, destroys the song.
void xmStop();
// The ring block now being heard, 0..15.
std::uint8_t heardBlock();

// ---- Sources (Source.cpp) ----
// Selects the source for the next openSource (xmPlay's module) and resets its position.
void selectSource(const void* source, std::uint32_t param, std::uint32_t flags);
bool openSource();
void readSource(void* destination, std::int32_t n);
void seekSource(std::int32_t offset, bool relative);
// Moves on by n bytes as a read of them would, without copying them.
void skipSource(std::int32_t n);
std::int64_t sourcePosition();
// Where the source's bytes end: a memory image's or resource's size, a file's size as it was
// opened; -1 before openSource. Only the verdict looks at it: reads and seeks keep their rules.
std::int64_t sourceEnd();
void closeSource();

// ---- Song heap (SongHeap.cpp): one arena per song, zero-filled, destroyed as a whole ----
bool createSongHeap();
void* songAlloc(std::size_t bytes);  // zero-filled; null when out of memory or no heap
bool songHeapExists();
void destroySongHeap();
// A ceiling on the heap's total, so that a module's counts cannot exhaust the machine; past it
// songAlloc answers null and the load fails. Tests lower it.
constexpr std::size_t defaultSongHeapLimit = std::size_t(1) << 30;
void setSongHeapLimit(std::size_t bytes);
std::size_t songHeapBytes();  // bytes taken from the system, chunk tails included

// ---- Loader (Loader.cpp) ----
// Loads the selected source into `song`; the verdict, when asked for, says why not. With
// headersOnly the samples are made but their data skipped, left silent: the verdict and every
// fact but the sound are the same.
bool loadModule(ModuleVerdict* verdict = nullptr, bool headersOnly = false);
// The verdict of the last loadModule, whoever called it (xmPlay answers only 0).
const ModuleVerdict& lastLoadVerdict();

// ---- Sequencer (Sequencer.cpp, Effects.cpp) ----
// One tick boundary; false when the song has ended and stopAtEnd is set (nothing else changed).
bool advanceTick();
void processRow();
void processTick();
std::int32_t amigaPeriod(int note, const Sample& sample);
// The sample that the channel's instrument maps its note to (emptySample when there is none).
const Sample& channelSample(const Channel& channel);
const Instrument* channelInstrument(const Channel& channel);  // null when it does not exist
// xmSetOrder's request: row 0 of that song position (0 when not below the song length) at the
// next row start. Safe to call from another thread while the sequencer runs.
void requestOrder(std::uint16_t songPosition);

// ---- Mixer (Envelope.cpp, Voice.cpp, Mixer.cpp, ShortLoops.cpp) ----
// Forward loops shorter than this many frames are unrolled at load time.
constexpr std::uint32_t unrolledMinimum = 1024;
// Gives every sample of the loaded song with a short forward loop its unrolled copy; a sample
// the song heap has no room for keeps none (it plays the same, only slower).
void unrollShortLoops();
enum class EnvelopeKind { Volume, Panning };
void stepEnvelope(Channel& channel, const Instrument& instrument, EnvelopeKind which);
// Leaves the voice's step nonzero and below 32 frames per output frame (40 Hz .. 1,535,999 Hz).
void updateVoice(Channel& channel, const Instrument* instrument, const Sample& sample);
// The mixer's own state: the block accumulator, the 64-bit totals its headroom spills into, and
// the vector path in use (capMixPath sets it).
struct MixerState {
    std::int32_t buffer[blockFrames * 2];  // left, right, left, ...
    std::int64_t spilledSums[blockFrames * 2];
    MixPath path;
};
extern MixerState mixer;
// Adds every sounding voice into frames out..out + n - 1 of mixer.buffer, which start the run at
// zero; a sum beyond the 32-bit range is held at its end.
void mixVoices(int out, int n);

// ---- Output (Output.cpp) ----
constexpr int ringBlocks = 16;
constexpr std::uint32_t blockBytes = blockFrames * 4;         // 16-bit stereo
constexpr std::uint32_t ringBytes = ringBlocks * blockBytes;  // 65536

// What the queries read about a block; written whole by the rendering thread.
struct BlockInfo {
    std::atomic<std::uint32_t> levels;    // average |output|: left << 16 | right
    std::atomic<std::uint32_t> position;  // song position << 16 | row, when the block ended
};

struct OutputState {
    alignas(64) std::int16_t outputRing[ringBlocks * blockFrames * 2];  // left, right, ...
    BlockInfo blockInfo[ringBlocks];
    std::uint32_t writeBlock;              // 0..15, the next block to render
    bool blockSounds[ringBlocks];          // rendered while not muted
    std::atomic<std::uint32_t> elapsedMs;  // song milliseconds mixed since the start
    // Called after every tick boundary with the frame of the block at which the new tick begins;
    // lets an offline renderer follow the rows. Null in the player.
    void (*tickHook)(int frame);
};
extern OutputState output;

// Renders block writeBlock and advances it. Answers blockFrames while the song goes on (also
// paused), fewer once it has ended with stopAtEnd: the frames before the end, the rest of the
// block silent, and 0 for every block after.
int renderBlock();
// Clears every ring block but `playing` that was rendered unmuted, so that a mute is heard at once.
void silenceRingExcept(std::uint32_t playing);
// Converts one accumulator to a 16-bit sample with the master volume (0..32768); `magnitude`
// gets the unsigned output for the side's level sum. 32767 x 16320 is the accumulators' full scale.
inline std::int16_t convertSample(std::int32_t v, std::uint32_t masterVolume, std::uint32_t& magnitude) {
    constexpr std::uint32_t unit = 16320;
    const std::uint32_t a = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
    // floor(a / unit) + 1 when the remainder is half a unit or more; below 2^31 + unit / 2.
    std::uint32_t m = (a + unit / 2) / unit;
    m = m < 32767 ? m : 32767;
    const std::uint32_t o = (m * masterVolume) >> 15;
    magnitude = o;
    return std::int16_t(v < 0 ? -std::int32_t(o) : std::int32_t(o));
}

// Converts a block of accumulators (left, right, ...) into `out` and adds each side's
// magnitudes to sums[0] (left) and sums[1] (right).
void convertBlock(const std::int32_t* mix, std::int16_t* out, std::uint32_t masterVolume, std::uint32_t sums[2]);
// Clears elapsedMs and the 16 block records (the teardown's part of the output state).
void clearBlockRecords();

}  // namespace xm
