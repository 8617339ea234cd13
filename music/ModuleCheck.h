// What the player's loader makes of a module: whether it loads, and when it does not, why, naming
// the field or the offset. xmPlay, the offline loadSong, zarvik-xm and the packer all take this
// one verdict.
#pragma once

#include <cstdint>
#include <string>

namespace xm {

enum class Refusal : std::uint8_t {
    None,
    CannotOpen,   // a missing resource, a file that does not open
    Empty,        // no bytes at all
    NotXm,        // refused, and no "Extended Module: " at the start either
    Truncated,    // the field that refuses it lies past the end of the bytes
    Unsupported,  // a channel count this player has no room for
    Malformed,    // a field outside what the loader takes
    OutOfMemory,  // the song heap's ceiling, or the machine's memory
    PlayerBusy,   // a song plays: the player has one song, and it is taken
};

struct ModuleVerdict {
    Refusal refusal = Refusal::None;
    // What is wrong, naming the field and its offset, e.g. "song length 0 at offset 64".
    char detail[160] = {};
    // A module that loads but ends early plays the missing part as silence (the loader reads
    // nothing there): the offset at which its bytes end, and what it ends in; -1 when whole.
    // Instruments without samples left off the end do not count: trackers leave them out.
    std::int64_t endsAt = -1;
    char endsIn[96] = {};

    bool loads() const { return refusal == Refusal::None; }
    explicit operator bool() const { return loads(); }
};

// The sentence a program prints for a refused module called `name`, e.g.
// "song.xm is truncated (it ends at byte 40, before the song length at offset 64)".
std::string refusalMessage(const ModuleVerdict& verdict, const std::string& name);
// For a module that loads but ends early, e.g. "song.xm is truncated (it ends at byte 900, in
// the sample data of instrument 2 at offset 700): the missing part plays as silence"; empty
// when it is whole.
std::string shortfallMessage(const ModuleVerdict& verdict, const std::string& name);

// Loads the module image as xmPlay would, without a device, and unloads it again. Refused with
// PlayerBusy while a song plays: it uses the player's one song.
ModuleVerdict checkModule(const void* data, std::uint32_t size);

}  // namespace xm

// A module looked at before it goes into a packed program: the verdict, and whether it ever
// reaches a given row, the show's cue.
struct ModuleCheck {
    xm::ModuleVerdict verdict;
    bool loads = false;
    bool reachesCue = false;  // the order list is long enough and the pattern there has the row
};

ModuleCheck xmCheckModule(const void* data, std::uint32_t size, int cuePosition, int cueRow);
