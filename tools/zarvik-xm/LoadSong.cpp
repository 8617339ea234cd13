// Loads a module file into the player's song the way xmPlay does, without a device.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Commands.h"
#include "music/Offline.h"
#include "platform/File.h"

namespace zxm {

bool loadSongFile(const char* path) {
    // The loader cannot tell a missing file from a bad module; ask first for a clear message.
    std::FILE* probe = platform::openStream(path, "rb");
    if (!probe) {
        fail("cannot read %s: %s", path, std::strerror(errno));
        return false;
    }
    std::fclose(probe);

    if (!xm::loadSong(path, 0, XM_SOURCE_FILE)) {
        xm::unloadSong();
        fail("cannot load %s: not an XM module this player can play", path);
        return false;
    }
    return true;
}

}  // namespace zxm
