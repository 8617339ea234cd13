// zarvik-xm info: the module's header facts as "key: value" lines.
#include <cstdio>

#include "Commands.h"
#include "music/Offline.h"

namespace zxm {

const Command infoCommand = {
    "info", "FILE.xm",
    "Loads the module and prints its title, channels, song length, restart position, patterns,\n"
    "instruments, frequency table, tempo and BPM, one \"key: value\" line each.\n",
    runInfo};

int runInfo(int argc, char** argv) {
    if (argc != 2) return fail("info takes one FILE.xm (try zarvik-xm info --help)");
    if (!loadSongFile(argv[1])) return 1;
    const xm::SongFacts s = xm::songFacts();
    std::printf("title: %s\n", s.title);
    std::printf("channels: %u\n", unsigned(s.channels));
    std::printf("song length: %u\n", unsigned(s.songLength));
    std::printf("restart position: %u\n", unsigned(s.restartPosition));
    std::printf("patterns: %u\n", unsigned(s.patterns));
    std::printf("instruments: %u\n", unsigned(s.instruments));
    std::printf("frequency table: %s\n", s.linearFrequencies ? "linear" : "amiga");
    std::printf("tempo: %u\n", unsigned(s.tempo));
    std::printf("bpm: %u\n", unsigned(s.bpm));
    xm::unloadSong();
    return 0;
}

}  // namespace zxm
