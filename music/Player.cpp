// The player's face: xmPlay and its controls, the device, the feed thread and the teardown.
#include <mutex>
#include <system_error>
#include <thread>

#include "music/Internal.h"
#include "music/Xm.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"

namespace xm {

namespace {

// round(32768 * 10^((i - 25) / 10)) for i = 1..25: 2 dB a level; level 0 is 1, not silence.
constexpr std::uint32_t masterVolumeTable[26] = {
    1,    130,  164,  207,  260,  328,  413,  519,   654,   823,   1036,  1305,  1642,
    2068, 2603, 3277, 4125, 5193, 6538, 8231, 10362, 13045, 16423, 20675, 26029, 32768,
};
constexpr std::uint32_t unityVolume = 32768;
constexpr unsigned pollMs = 5;

platform::AudioDevice* openRealOrSilentDevice() {
    // Without a sound device the song still has to advance in real time: the show is timed by it.
    platform::AudioDevice* device = platform::openAudioDevice();
    return device != nullptr ? device : platform::openSilentAudioDevice();
}

struct Feed {
    platform::AudioDevice* device = nullptr;
    std::thread thread;
    std::atomic<std::uint32_t> stopRequest{0};
    std::atomic<std::uint8_t> heardBlock{0};
    // Keeps the feed thread's own end-of-song teardown apart from a stop arriving meanwhile.
    std::mutex teardownLock;
    platform::AudioDevice* (*openDevice)() = openRealOrSilentDevice;
};
// Never destroyed: a static feed whose thread still runs would end the process with
// std::terminate when another thread calls exit.
Feed& feed = *new Feed;

// The teardown once no feed thread renders: the device closed, the song and its records
// released. The caller holds teardownLock.
void releaseSong() {
    output.writeBlock = 0;
    if (platform::AudioDevice* device = feed.device) {
        feed.device = nullptr;
        device->reset();
        platform::closeAudioDevice(device);
    }
    if (songHeapExists()) {
        destroySongHeap();
        feed.heardBlock.store(0, std::memory_order_relaxed);
        clearBlockRecords();
        // The first byte alone makes the title read as empty; the teardown clears four, as it
        // always has, and the next load writes all of it.
        for (int i = 0; i < 4; ++i) player.songTitle[i] = 0;
    }
}

std::uint32_t playingBlock() { return (feed.device->playedBytes() >> 12) & (ringBlocks - 1); }

// The end of a song with stopAtEnd, on the feed thread. If xmStop has already taken the thread
// over it is waiting for this thread to end and does the teardown itself.
void endSongFromFeedThread() {
    std::lock_guard<std::mutex> hold(feed.teardownLock);
    if (!feed.thread.joinable() || feed.thread.get_id() != std::this_thread::get_id()) return;
    feed.thread.detach();
    releaseSong();
    feed.stopRequest.store(1);
}

// The device's byte count at which the song's end in `block` (after `frames` of its frames)
// will have been played: the block comes round next, after the one the device is in now.
std::uint32_t endPlayedAt(std::uint32_t block, int frames) {
    const std::uint32_t played = feed.device->playedBytes();
    const std::uint32_t ahead = (block - (played >> 12)) & (ringBlocks - 1);
    return (played & ~(blockBytes - 1)) + ahead * blockBytes + std::uint32_t(frames) * 4;
}

// Where the feed stands between turns: the block the device was last seen in, and once the song
// has ended the byte count at which its last frame will have been heard.
struct FeedPass {
    std::uint32_t playing = 0;
    // Once the song has ended the ring still holds up to a ring of it: the device plays on
    // (silence is rendered after the end) until the listener has heard its last frame.
    bool ending = false;
    std::uint32_t endAt = 0;
};
FeedPass pass;

enum class FeedTurn { Idle, Rendered, Ended };

// One turn of the feed after its sleep: at most one block rendered. Ended: the song's last frame
// has been heard, and the caller tears down.
FeedTurn feedTurn(FeedPass& at) {
    if (at.ending && std::int32_t(feed.device->playedBytes() - at.endAt) >= 0) return FeedTurn::Ended;
    // What is already rendered ahead would otherwise sound for the ring's length.
    if (player.muted.load() != 0) silenceRingExcept(playingBlock());
    if (output.writeBlock == at.playing) {
        at.playing = playingBlock();
        return FeedTurn::Idle;
    }
    if (player.paused.load() == 0)
        feed.heardBlock.store((feed.heardBlock.load(std::memory_order_relaxed) + 1) & (ringBlocks - 1));
    const std::uint32_t block = output.writeBlock;
    const int frames = renderBlock();
    if (frames < blockFrames && !at.ending) {
        at.ending = true;
        at.endAt = endPlayedAt(block, frames);
    }
    return FeedTurn::Rendered;
}

void feedThreadMain() {
    platform::setCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
    FeedPass at;
    at.playing = playingBlock();
    for (;;) {
        platform::sleepMs(pollMs);
        if (feed.stopRequest.load() != 0) return;
        if (feedTurn(at) == FeedTurn::Ended) {
            endSongFromFeedThread();
            // The loop's next turn, written out: a thread told to stop ends after one more
            // sleep, and this one has just told itself to. It touches nothing after the teardown.
            platform::sleepMs(pollMs);
            return;
        }
    }
}

// A host without threads (a web page) feeds the ring itself: xmPumpFeed from its frame callback.
bool callerFeeds = false;
bool callerFeedActive = false;

}  // namespace

void setAudioDeviceOpener(platform::AudioDevice* (*open)()) {
    feed.openDevice = open != nullptr ? open : openRealOrSilentDevice;
}

std::uint8_t heardBlock() { return feed.heardBlock.load(); }

std::uint32_t nextRingBlock() { return output.writeBlock; }

bool playerActive() {
    std::lock_guard<std::mutex> hold(feed.teardownLock);
    return feed.thread.joinable() || callerFeedActive;
}

void feedByCaller(bool caller) {
    xmStop();
    callerFeeds = caller;
}

void xmStop() {
    std::thread running;
    {
        std::lock_guard<std::mutex> hold(feed.teardownLock);
        running = std::move(feed.thread);
    }
    if (running.joinable()) {
        feed.stopRequest.store(1);
        running.join();
    }
    std::lock_guard<std::mutex> hold(feed.teardownLock);
    callerFeedActive = false;
    releaseSong();
}

}  // namespace xm

using namespace xm;

int xmPlay(const void* source, std::uint32_t param, std::uint32_t flags) {
    xmStop();
    if (source == nullptr) return 0;
    selectSource(source, param, flags);
    player.stopAtEnd = (flags & XM_STOP_AT_END) != 0;
    player.paused.store((flags & XM_START_PAUSED) != 0);
    if (player.masterVolume.load() == 0) player.masterVolume.store(unityVolume);

    feed.device = feed.openDevice();
    bool ok = createSongHeap();
    if (ok) {
        ok = loadModule();
        closeSource();
    }
    // Prime the whole ring so that the first 341 ms are ready before the device starts.
    for (int block = 0; ok && block < ringBlocks; ++block) ok = renderBlock() == blockFrames;
    if (ok) {
        feed.stopRequest.store(0);
        ok = feed.device != nullptr && feed.device->startLoop(output.outputRing, ringBytes);
    }
    if (ok && callerFeeds) {
        pass = FeedPass{};
        pass.playing = playingBlock();
        callerFeedActive = true;
    } else if (ok) {
        try {
            std::lock_guard<std::mutex> hold(feed.teardownLock);
            feed.thread = std::thread(feedThreadMain);
        } catch (const std::system_error&) {
            ok = false;
        }
    }
    if (!ok) {
        xmStop();
        return 0;
    }
    return 1;
}

void xmPumpFeed() {
    if (!callerFeedActive) return;
    // Every block the device has finished with since the last call, as the thread's turns would
    // have rendered them; a ring's worth at most.
    for (int turn = 0; turn < 2 * ringBlocks; ++turn) {
        const FeedTurn done = feedTurn(pass);
        if (done == FeedTurn::Ended) {
            std::lock_guard<std::mutex> hold(feed.teardownLock);
            callerFeedActive = false;
            releaseSong();
            return;
        }
        if (done == FeedTurn::Idle && output.writeBlock == pass.playing) return;
    }
}

void xmPause() { player.paused.store(1); }

void xmResume() { player.paused.store(0); }

void xmSetVolume(std::uint32_t level) { player.masterVolume.store(masterVolumeTable[level < 25 ? level : 25]); }

void xmSetMute(std::uint32_t muted) { player.muted.store(muted != 0); }

std::uint32_t xmGetMute() { return player.muted.load(); }

void xmSetOrder(std::uint16_t songPosition) { requestOrder(songPosition); }

std::uint32_t xmGetLevels() { return output.blockInfo[heardBlock()].levels.load(std::memory_order_relaxed); }

std::uint32_t xmGetPosition() { return output.blockInfo[heardBlock()].position.load(std::memory_order_relaxed); }

std::uint32_t xmGetTime() { return output.elapsedMs.load(std::memory_order_relaxed); }

const char* xmGetTitle() { return player.songTitle; }
