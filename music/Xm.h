// The music player: plays one XM module at a time on a feed thread of its own.
// Free functions over the player's module-level state; they never throw; failure is 0.
#pragma once

#include <cstdint>

enum XmFlags : std::uint32_t {
    XM_SOURCE_MEMORY = 0x01,  // source: module image in memory; param: its size in bytes
    XM_SOURCE_FILE = 0x02,    // source: NUL-terminated path; param unused
    // neither: source is a raw-data resource name or integer id; param: module, 0 = this program
    XM_STOP_AT_END = 0x08,
    XM_START_PAUSED = 0x10,
};

// Stops whatever plays; with a non-null source loads and starts it. Nonzero on success.
int xmPlay(const void* source, std::uint32_t param, std::uint32_t flags);
void xmPause();
void xmResume();
void xmSetVolume(std::uint32_t level);  // 0..25, 2 dB apart; above 25 means 25
// Nonzero: the output is silent while the song plays on, so its position keeps time. Kept across
// songs, like the volume; takes effect within one block of the ring.
void xmSetMute(std::uint32_t muted);
std::uint32_t xmGetMute();
void xmSetOrder(std::uint16_t songPosition);
std::uint32_t xmGetLevels();    // left average << 16 | right average, of the block being heard
std::uint32_t xmGetPosition();  // song position << 16 | row, of the block being heard
std::uint32_t xmGetTime();      // milliseconds of song rendered
// Where the player was told to have no feed thread (xm::feedByCaller, a web page): renders what
// the device has played since the last call. Call it often (every frame); otherwise it does nothing.
void xmPumpFeed();
const char* xmGetTitle();
