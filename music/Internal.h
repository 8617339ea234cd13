// What the player's units call of each other. Not for use outside music/ and its tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Song.h"

namespace xm {

// ---- Player-wide state (Player.cpp) ----
struct PlayerState {
    std::uint32_t masterVolume;  // 0..32768; 0: never set
    volatile std::uint8_t paused;
    std::uint8_t stopAtEnd;
    char songTitle[21];
};
extern PlayerState player;

// ---- Sources (Source.cpp) ----
// Selects the source for the next openSource, as xmPlay's step 2 does, and resets its position.
void selectSource(const void* source, std::uint32_t param, std::uint32_t flags);
bool openSource();
void readSource(void* destination, std::int32_t n);
void seekSource(std::int32_t offset, bool relative);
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
bool loadModule();

// ---- Sequencer (Sequencer.cpp, Effects.cpp) ----
// One tick boundary; false when the song has ended and stopAtEnd is set (nothing else changed).
bool advanceTick();
void processRow();
void processTick();
std::int32_t amigaPeriod(int note, const Sample& sample);
// The sample that the channel's instrument maps its note to (emptySample when there is none).
const Sample& channelSample(const Channel& channel);
const Instrument* channelInstrument(const Channel& channel);  // null when it does not exist

// ---- Mixer (Envelope.cpp, Voice.cpp, Mixer.cpp) ----
enum class EnvelopeKind { Volume, Panning };
void stepEnvelope(Channel& channel, const Instrument& instrument, EnvelopeKind which);
void updateVoice(Channel& channel, const Instrument* instrument, const Sample& sample);
constexpr int blockFrames = 1024;
extern std::int32_t mixBuffer[blockFrames * 2];  // left, right, left, ...
void mixVoices(int out, int n);

// ---- Output (Output.cpp) ----
// Renders block writeBlock and advances it; false when the song ended with stopAtEnd
// (the block is abandoned).
bool renderBlock();

}  // namespace xm
