// Loading and rendering a song on the caller's thread, over the same loader and block renderer
// the feed thread uses.
#include "music/Offline.h"

#include "music/Internal.h"
#include "music/RowTracker.h"

namespace xm {

namespace {

// The once-through end: the tracker sees every tick boundary before the caller's hook does.
struct OnceThrough {
    RowTracker rows;
    void (*callerHook)(int frame) = nullptr;
    bool active = false;
    // Latched once the repeated row is met; from then on renderNextBlock and songFrames take no
    // further ticks until the state is reset.
    bool ended = false;
};
OnceThrough once;
int lastFrames = 0;  // what renderNextBlock answered last

void onceTick(int frame) {
    once.rows.afterTick(frame);
    if (once.callerHook) once.callerHook(frame);
}

void forgetOnceThrough() { once = OnceThrough{}; }

}  // namespace

ModuleVerdict loadSong(const void* source, std::uint32_t param, std::uint32_t flags, LoadParts parts) {
    ModuleVerdict verdict;
    if (playerActive()) {
        verdict.refusal = Refusal::PlayerBusy;
        return verdict;
    }
    // Comes after the busy check, so a refused call leaves the playing song untouched.
    unloadSong();
    selectSource(source, param, flags);
    createSongHeap();
    loadModule(&verdict, parts == LoadParts::AllButSampleData);
    closeSource();
    return verdict;
}

void startRendering(const RenderOptions& options) {
    player.masterVolume.store(32768);
    player.paused.store(0);
    player.stopAtEnd = options.stopAtEnd ? 1 : 0;
    output.writeBlock = 0;
    clearBlockRecords();
    output.tickHook = options.tickHook;
    forgetOnceThrough();
    lastFrames = 0;
    if (options.onceThrough) {
        // The caller's hook is saved before onceTick takes its place; the other way round,
        // onceTick would call itself without end.
        once.callerHook = output.tickHook;
        once.active = true;
        output.tickHook = onceTick;
    }
}

RenderedBlock renderNextBlock() {
    if (once.ended) {
        lastFrames = 0;
    } else {
        lastFrames = renderBlock();
        // Tested only after the whole block is rendered, so the samples past the revisit frame
        // stay in the ring and just the frame count is cut. A revisit at frame 0 gives a count of
        // 0, which already ends the caller's loop.
        if (once.active && once.rows.revisitFrame() >= 0) {
            once.ended = true;
            lastFrames = once.rows.revisitFrame();
        }
    }
    return lastBlock();
}

RenderedBlock lastBlock() {
    // The newest block lies one behind the write index; the mask turns index 0 into the ring's
    // last block and needs ringBlocks to be a power of two.
    const std::uint32_t block = (output.writeBlock - 1) & (ringBlocks - 1);
    const BlockInfo& info = output.blockInfo[block];
    // The samples point into the ring itself, two values a frame, so block 1 starts at value 2048.
    return {output.outputRing + block * blockFrames * 2, lastFrames, info.position.load(std::memory_order_relaxed),
            info.levels.load(std::memory_order_relaxed)};
}

std::uint64_t songFrames(std::uint64_t limit) {
    // The ticks renderBlock would take, without the mixing between them; the rows followed as
    // the once-through end follows them.
    std::uint64_t frames = 0;
    if (once.ended) return 0;
    song.voicesIdle = true;
    while (frames < limit && !song.ended) {
        if (song.framesLeftInTick == 0) {
            if (!advanceTick()) {
                song.ended = true;
                break;
            }
            if (output.tickHook) output.tickHook(0);
            // Leaves before the tick's length is added, so the repeated row counts for nothing.
            if (once.active && once.rows.revisitFrame() >= 0) {
                once.ended = true;
                break;
            }
        }
        frames += song.framesLeftInTick;
        song.framesLeftInTick = 0;
    }
    song.voicesIdle = false;
    // Whole ticks can overshoot: with 960-frame ticks and a limit of 1000, the sum reaches 1920
    // and 1000 is returned.
    return frames < limit ? frames : limit;
}

SongFacts songFacts() {
    return {player.songTitle,
            song.channelCount,
            song.songLength,
            song.restartPosition,
            song.patternCount,
            song.instrumentCount,
            (song.flags & SongLinear) != 0,
            song.defaultTempo,
            song.defaultBpm};
}

void unloadSong() {
    destroySongHeap();
    song = Song{};
    player.stopAtEnd = 0;
    output.tickHook = nullptr;
    forgetOnceThrough();
    output.writeBlock = 0;
    clearBlockRecords();
}

}  // namespace xm
