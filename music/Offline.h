// The player without a device or a feed thread: load a song, render its blocks one after the
// other on the caller's thread, read each as it comes. For tools, benchmarks and tests; not
// while xmPlay plays, since the player has one song.
//
//     if (!xm::loadSong("song.xm", 0, XM_SOURCE_FILE)) return;   // the verdict says why
//     xm::startRendering({.stopAtEnd = true, .onceThrough = true});
//     for (xm::RenderedBlock b; (b = xm::renderNextBlock()).frames > 0;) write(b.samples, b.frames);
//     xm::unloadSong();
#pragma once

#include <cstdint>

#include "music/ModuleCheck.h"
#include "music/Xm.h"

namespace xm {

constexpr int blockFrames = 1024;  // frames per rendered block
constexpr int framesPerSecond = 48000;

// What a load reads: everything, or all but the sample data (the samples are there, silent),
// for looking at a module; the verdict is the same.
enum class LoadParts { Everything, AllButSampleData };

// Loads a module as xmPlay does (the same source, param and source flags, the same loader), in
// place of the song loaded before; the verdict says whether it loads and why not. Refused
// (PlayerBusy) while xmPlay plays, since the player has one song. After a refusal the song is
// empty, and unloadSong (or the next load) releases what the attempt took.
ModuleVerdict loadSong(const void* source, std::uint32_t param, std::uint32_t flags,
                       LoadParts parts = LoadParts::Everything);

// How the song renders from startRendering on.
struct RenderOptions {
    // Ends at the song's end (the player's stopAtEnd); else it goes on at its restart position.
    bool stopAtEnd = false;
    // Also ends where the order comes back to a row already played (rows a pattern loop
    // repeats do not count), so that it plays once through; the block in which that row
    // begins answers the frames before it, and its rest is not the song's.
    bool onceThrough = false;
    // When given, called after every tick boundary with the frame of the block at which the
    // new tick begins.
    void (*tickHook)(int frame) = nullptr;
};

// Readies the loaded song to render from where it stands (its start, after a load): full
// master volume, not paused, the block records cleared.
void startRendering(const RenderOptions& options);

// A rendered block, and what the player's queries report of it.
struct RenderedBlock {
    const std::int16_t* samples;  // blockFrames stereo frames: left, right, left, ...
    // The frames of song in it: blockFrames while the song goes on (also paused); once it
    // has ended, fewer in the block it ends in (the rest is silent) and 0 in every block after.
    int frames;
    std::uint32_t position;  // song position << 16 | row when the block ended
    std::uint32_t levels;    // average magnitude: left << 16 | right
};
RenderedBlock renderNextBlock();
// The block renderNextBlock answered last (its frames count again).
RenderedBlock lastBlock();

// After startRendering: the frames renderNextBlock would answer in all, at most `limit`, found by
// stepping the sequencer without mixing. Uses the song up: load it again to render it.
std::uint64_t songFrames(std::uint64_t limit);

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
