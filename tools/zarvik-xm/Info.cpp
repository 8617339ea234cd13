// zarvik-xm info: the module's header facts and its duration as "key: value" lines.
#include <cinttypes>
#include <cstdio>

#include "Commands.h"
#include "music/Offline.h"

namespace zxm {

const Command infoCommand = {
    "info", "FILE.xm",
    "Loads the module and prints its title, channels, song length, restart position, patterns,\n"
    "instruments, frequency table, tempo, BPM and duration, one \"key: value\" line each. The\n"
    "duration (minutes:seconds) is the song played once through, as render --once plays it.\n",
    runInfo};

namespace {

// A day of song, as render's --seconds allows at most; a song that plays on beyond it is
// shown as that day and more.
constexpr std::uint64_t longestShown = std::uint64_t(24) * 3600 * xm::framesPerSecond;

void printDuration(std::uint64_t frames) {
    const std::uint64_t ms = (frames * 1000 + xm::framesPerSecond / 2) / xm::framesPerSecond;
    std::printf("duration: %s%" PRIu64 ":%02u.%03u\n", frames >= longestShown ? "more than " : "", ms / 60000,
                unsigned(ms / 1000 % 60), unsigned(ms % 1000));
}

}  // namespace

int runInfo(int argc, char** argv) {
    if (argc != 2) return fail("info takes one FILE.xm (try zarvik-xm info --help)");
    // What it prints needs no sample data: the samples are left silent.
    if (!loadSongFile(argv[1], xm::LoadParts::AllButSampleData)) return 1;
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
    xm::startRendering({.onceThrough = true});
    printDuration(xm::songFrames(longestShown));
    xm::unloadSong();
    return 0;
}

}  // namespace zxm
