// The player's module-level state: the one song and the player-wide flags.
#include "music/Internal.h"

namespace xm {

Song song;
PlayerState player;

}  // namespace xm
