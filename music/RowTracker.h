// Follows the rows a song plays, tick by tick, and notices when the order comes back to a row
// already played; rows replayed by a pattern loop (E6) do not count. Offline rendering's
// once-through end.
#pragma once

#include <bitset>
#include <cstdint>

namespace xm {

class RowTracker {
public:
    // Call after every tick boundary; `frame` is where the tick begins in the block being mixed.
    void afterTick(int frame);
    // The frame of the block at which a played row came back, or -1.
    int revisitFrame() const { return revisitFrame_; }

private:
    std::bitset<256 * 256> played_;
    std::uint32_t tickBefore_ = 0;  // the loader leaves tick 0: the first boundary starts a row
    std::uint32_t lastPosition_ = 0;
    std::uint32_t lastRow_ = 0;
    bool anyRow_ = false;
    int revisitFrame_ = -1;
};

}  // namespace xm
