// The player without a device or a feed thread: load a song, render its blocks one after the
// other on the caller's thread, read each as it comes. For tools, benchmarks and tests; not
// while xmPlay plays, since the player has one song.
//
//     if (!xm::loadSong("song.xm", 0, XM_SOURCE_FILE)) return;
//     xm::startRendering(true);            // then xm::endWhereARowComesBack() to play it once through
//     while (int frames = xm::renderNextBlock()) write(xm::lastBlock().samples, frames);
//     xm::unloadSong();
#pragma once

#include <cstdint>

#include "music/Xm.h"

namespace xm {

constexpr int blockFrames = 1024;  // frames per rendered block
constexpr int framesPerSecond = 48000;

// Loads a module as xmPlay does (the same source, param and source flags), in place of the song
// loaded before. False when it does not load: the song is then empty, and unloadSong (or the
// next load) releases what the attempt took.
bool loadSong(const void* source, std::uint32_t param, std::uint32_t flags);

// Readies the loaded song to render from its start: full master volume, not paused, the block
// records cleared. With stopAtEnd the song ends at its end, else it goes on at its restart
// position. `tickHook`, when given, is called after every tick boundary with the frame of the
// block at which the new tick begins.
void startRendering(bool stopAtEnd, void (*tickHook)(int frame) = nullptr);

// After startRendering: the song also ends where the order comes back to a row already played
// (rows a pattern loop repeats do not count), so that it plays once through. The block in which
// that row begins answers the frames before it; its rest is not the song's.
void endWhereARowComesBack();

// Renders the next block. Answers the frames of song in it: blockFrames while the song goes on
// (also paused); once it ends with stopAtEnd, fewer in the block it ends in (the rest is
// silent) and 0 in every block after.
int renderNextBlock();

// The block rendered last, and what the player's queries report of it.
struct RenderedBlock {
    const std::int16_t* samples;  // blockFrames stereo frames: left, right, left, ...
    std::uint32_t position;       // song position << 16 | row when the block ended
    std::uint32_t levels;         // average magnitude: left << 16 | right
};
RenderedBlock lastBlock();

// What the loaded song's header says; the title as the player shows it (xmGetTitle).
struct SongFacts {
    const char* title;
    std::uint32_t channels;
    std::uint32_t songLength;  // song positions
    std::uint32_t restartPosition;
    std::uint32_t patterns;
    std::uint32_t instruments;
    bool linearFrequencies;  // else the Amiga table
    std::uint32_t tempo;     // ticks a row at the start
    std::uint32_t bpm;
};
SongFacts songFacts();

// Releases the song and puts the rendering state back as xmPlay expects it: no hook, block 0,
// the block records and the song time cleared.
void unloadSong();

}  // namespace xm
