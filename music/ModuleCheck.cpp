// The loader's verdict in words, and loading for a look only: the song heap is made, filled and
// destroyed again.
#include "music/ModuleCheck.h"

#include "music/Internal.h"
#include "music/Xm.h"

namespace xm {

std::string refusalMessage(const ModuleVerdict& verdict, const std::string& name) {
    const std::string detail = verdict.detail;
    switch (verdict.refusal) {
        case Refusal::None: return {};
        case Refusal::CannotOpen: return "cannot read " + name;
        case Refusal::Empty: return name + " is empty";
        case Refusal::NotXm: return name + " is not an XM module (" + detail + ")";
        case Refusal::Truncated: return name + " is truncated (" + detail + ")";
        case Refusal::Unsupported: return name + " uses a feature this player does not support (" + detail + ")";
        case Refusal::Malformed:
            return "cannot load " + name + ": not an XM module this player can play (" + detail + ")";
        case Refusal::OutOfMemory: return "cannot load " + name + ": " + detail;
        case Refusal::PlayerBusy: return "cannot load " + name + ": the player is playing a song";
    }
    return {};
}

std::string shortfallMessage(const ModuleVerdict& verdict, const std::string& name) {
    if (!verdict.loads() || verdict.endsAt < 0) return {};
    return name + " is truncated (it ends at byte " + std::to_string(verdict.endsAt) + ", in " + verdict.endsIn +
           "): the missing part plays as silence";
}

namespace {

// How many rows the sequencer plays at a position: a missing pattern plays as 64 empty rows,
// one of 0 rows as a single row.
std::uint32_t rowsAt(int position) {
    const std::uint8_t number = song.orders[position];
    if (number >= song.patternCount || song.patterns == nullptr) return 64;
    const std::uint16_t rows = song.patterns[number].rows;
    return rows == 0 ? 1 : rows;
}

}  // namespace

ModuleVerdict checkModule(const void* data, std::uint32_t size) { return xmCheckModule(data, size, -1, 0).verdict; }

}  // namespace xm

ModuleCheck xmCheckModule(const void* data, std::uint32_t size, int cuePosition, int cueRow) {
    ModuleCheck check;
    if (xm::playerActive()) {
        check.verdict.refusal = xm::Refusal::PlayerBusy;
        return check;
    }
    xm::destroySongHeap();
    xm::selectSource(data, size, XM_SOURCE_MEMORY);
    // The sound is not looked at: every refusal comes before the sample data is read.
    if (xm::createSongHeap())
        xm::loadModule(&check.verdict, true);
    else
        check.verdict.refusal = xm::Refusal::OutOfMemory;
    xm::closeSource();
    check.loads = check.verdict.loads();
    if (check.loads && cuePosition >= 0 && cuePosition < 256)
        check.reachesCue = xm::song.songLength > cuePosition &&
                           xm::rowsAt(cuePosition) > static_cast<std::uint32_t>(cueRow);
    xm::destroySongHeap();
    xm::song = xm::Song{};
    return check;
}
