// Loading for a look only: the song heap is made, filled and destroyed again.
#include "music/ModuleCheck.h"

#include "music/Internal.h"
#include "music/Xm.h"

namespace {

// How many rows the sequencer plays at a position: a missing pattern plays as 64 empty rows,
// one of 0 rows as a single row.
std::uint32_t rowsAt(int position) {
    const std::uint8_t number = xm::song.orders[position];
    if (number >= xm::song.patternCount || xm::song.patterns == nullptr) return 64;
    const std::uint16_t rows = xm::song.patterns[number].rows;
    return rows == 0 ? 1 : rows;
}

}  // namespace

ModuleCheck xmCheckModule(const void* data, std::uint32_t size, int cuePosition, int cueRow) {
    ModuleCheck check;
    xm::destroySongHeap();
    xm::selectSource(data, size, XM_SOURCE_MEMORY);
    check.loads = xm::createSongHeap() && xm::loadModule();
    xm::closeSource();
    if (check.loads && cuePosition >= 0 && cuePosition < 256)
        check.reachesCue = xm::song.songLength > cuePosition && rowsAt(cuePosition) > static_cast<std::uint32_t>(cueRow);
    xm::destroySongHeap();
    return check;
}
