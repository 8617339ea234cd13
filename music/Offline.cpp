// Loading and rendering a song on the caller's thread, over the same loader and block renderer
// the feed thread uses.
#include "music/Offline.h"

#include "music/Internal.h"

namespace xm {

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
}

int renderNextBlock() { return renderBlock(); }

RenderedBlock lastBlock() {
    const std::uint32_t block = (output.writeBlock - 1) & (ringBlocks - 1);
    const BlockInfo& info = output.blockInfo[block];
    return {output.outputRing + block * blockFrames * 2, info.position.load(std::memory_order_relaxed),
            info.levels.load(std::memory_order_relaxed)};
}

void unloadSong() {
    destroySongHeap();
    song = Song{};
    player.stopAtEnd = 0;
    output.tickHook = nullptr;
    output.writeBlock = 0;
    clearBlockRecords();
}

}  // namespace xm
