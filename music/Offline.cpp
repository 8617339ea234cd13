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
    bool ended = false;
};
OnceThrough once;

void onceTick(int frame) {
    once.rows.afterTick(frame);
    if (once.callerHook) once.callerHook(frame);
}

void forgetOnceThrough() { once = OnceThrough{}; }

}  // namespace

bool loadSong(const void* source, std::uint32_t param, std::uint32_t flags) {
    unloadSong();
    selectSource(source, param, flags);
    const bool loaded = createSongHeap() && loadModule();
    closeSource();
    return loaded;
}

void startRendering(bool stopAtEnd, void (*tickHook)(int frame)) {
    player.masterVolume.store(32768);
    player.paused.store(0);
    player.stopAtEnd = stopAtEnd ? 1 : 0;
    output.writeBlock = 0;
    clearBlockRecords();
    output.tickHook = tickHook;
    forgetOnceThrough();
}

void endWhereARowComesBack() {
    once.callerHook = output.tickHook;
    once.active = true;
    output.tickHook = onceTick;
}

int renderNextBlock() {
    if (once.ended) return 0;
    const int frames = renderBlock();
    if (once.active && once.rows.revisitFrame() >= 0) {
        once.ended = true;
        return once.rows.revisitFrame();
    }
    return frames;
}

RenderedBlock lastBlock() {
    const std::uint32_t block = (output.writeBlock - 1) & (ringBlocks - 1);
    const BlockInfo& info = output.blockInfo[block];
    return {output.outputRing + block * blockFrames * 2, info.position.load(std::memory_order_relaxed),
            info.levels.load(std::memory_order_relaxed)};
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
