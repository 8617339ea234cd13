// Row bookkeeping for rendering a song once through.
#include "music/RowTracker.h"

#include "music/Internal.h"

namespace xm {

namespace {

// Whether the row holds an E6 pattern loop with a count, that is one that can jump back.
bool hasLoopJump(std::uint32_t position, std::uint32_t row) {
    const Song& s = song;
    if (position >= s.songLength || !s.patterns) return false;
    const std::uint32_t slot = s.orders[position];
    if (slot >= s.patternCount) return false;
    const Pattern& p = s.patterns[slot];
    if (!p.cells || row >= p.rows) return false;
    const Cell* cells = p.cells + std::size_t(row) * s.channelCount;
    for (std::uint32_t c = 0; c < s.channelCount; ++c) {
        if (cells[c].effect == EffectExtended && (cells[c].parameter >> 4) == ExtendedPatternLoop &&
            (cells[c].parameter & 15) != 0)
            return true;
    }
    return false;
}

}  // namespace

void RowTracker::afterTick(int frame) {
    const bool rowStarted = tickBefore_ == 0;
    tickBefore_ = song.tick;
    if (!rowStarted) return;
    const std::uint32_t position = song.songPosition & 255;
    const std::uint32_t row = song.row & 255;
    if (anyRow_ && position == lastPosition_ && row <= lastRow_ && hasLoopJump(lastPosition_, lastRow_)) {
        // A pattern loop goes round again: its rows are played anew, not revisited.
        for (std::uint32_t r = row; r <= lastRow_; ++r) played_.reset(position * 256 + r);
    }
    if (played_.test(position * 256 + row)) {
        if (revisitFrame_ < 0) revisitFrame_ = frame;
    }
    played_.set(position * 256 + row);
    lastPosition_ = position;
    lastRow_ = row;
    anyRow_ = true;
}

}  // namespace xm
