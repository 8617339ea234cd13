// Renders the ring blocks: runs of the mixer between tick boundaries, then the conversion of the
// 32-bit mix to 16-bit samples with the master volume, and the per-block records the queries read.
#include "music/Internal.h"

#include <cstring>

namespace xm {

OutputState output;

void clearBlockRecords() {
    output.elapsedMs.store(0, std::memory_order_relaxed);
    for (BlockInfo& info : output.blockInfo) {
        info.levels.store(0, std::memory_order_relaxed);
        info.position.store(0, std::memory_order_relaxed);
    }
}

int renderBlock() {
    std::memset(mixer.buffer, 0, sizeof mixer.buffer);
    const std::uint32_t block = output.writeBlock & (ringBlocks - 1);

    int done = song.ended ? 0 : blockFrames;
    if (!player.paused && !song.ended) {
        done = 0;
        while (done < blockFrames) {
            if (song.framesLeftInTick == 0) {
                // The frames mixed so far are the song's last. The rest of the block is silent,
                // and so are the blocks after: an order asked for now must not start it again.
                if (!advanceTick()) {
                    song.ended = true;
                    break;
                }
                if (output.tickHook) output.tickHook(done);
            }
            const std::uint32_t missing = std::uint32_t(blockFrames - done);
            const int n = int(song.framesLeftInTick < missing ? song.framesLeftInTick : missing);
            mixVoices(done, n);
            // n x 20 / 960 ms, each run rounded down by itself.
            output.elapsedMs.store(output.elapsedMs.load(std::memory_order_relaxed) + std::uint32_t(n) / 48,
                                   std::memory_order_relaxed);
            song.framesLeftInTick -= std::uint32_t(n);
            done += n;
        }
    }
    if (!player.paused) {
        // After the end every block keeps the last row, so that the position stays there.
        output.blockInfo[block].position.store((song.songPosition << 16) | (song.row & 0xFFFF),
                                               std::memory_order_relaxed);
    }

    std::uint32_t sums[2] = {0, 0};
    const bool muted = player.muted.load() != 0;
    convertBlock(mixer.buffer, output.outputRing + block * blockFrames * 2, muted ? 0 : player.masterVolume.load(),
                 sums);
    output.blockSounds[block] = !muted;
    output.blockInfo[block].levels.store(((sums[0] / blockFrames) << 16) | (sums[1] / blockFrames),
                                         std::memory_order_relaxed);

    output.writeBlock = (block + 1) & (ringBlocks - 1);
    return done;
}

void silenceRingExcept(std::uint32_t playing) {
    for (std::uint32_t block = 0; block < ringBlocks; ++block) {
        if (block == playing || !output.blockSounds[block]) continue;
        output.blockSounds[block] = false;
        std::memset(output.outputRing + block * blockFrames * 2, 0, blockBytes);
        output.blockInfo[block].levels.store(0, std::memory_order_relaxed);
    }
}

}  // namespace xm
