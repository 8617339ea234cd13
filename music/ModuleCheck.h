// A module looked at before it goes into a packed program: whether this player loads it, and
// whether it ever reaches a given row, the show's cue.
#pragma once

#include <cstdint>

struct ModuleCheck {
    bool loads = false;
    bool reachesCue = false;  // the order list is long enough and the pattern there has the row
};

// Loads the module image as xmPlay would, without a device, and unloads it again. Never while a
// song plays: it uses the player's one song.
ModuleCheck xmCheckModule(const void* data, std::uint32_t size, int cuePosition, int cueRow);
