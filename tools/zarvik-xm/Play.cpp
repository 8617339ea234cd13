// zarvik-xm play: plays a module through the audio device, with a status line and keys on a
// terminal, or to the end of the song without one.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "Commands.h"
#include "music/Offline.h"
#include "music/Playing.h"
#include "music/Xm.h"
#include "platform/Terminal.h"

namespace zxm {

const Command playCommand = {
    "play", "[--stop-at-end] [--paused] FILE.xm",
    "Plays the module through the audio device (silently, in real time, when none opens).\n"
    "On a terminal one status line shows the title, elapsed time, song position and row, and\n"
    "the left and right levels. Keys: space pauses and resumes, + and - set the volume (25 is\n"
    "full, each step 2 dB), left and right go to the previous and next song position, q or\n"
    "Escape quits. Without a terminal it prints the title and plays the song once to its end.\n"
    "  --stop-at-end   quit at the end of the song instead of playing it again\n"
    "  --paused        start paused (needs a terminal)\n",
    runPlay};

namespace {

constexpr unsigned topVolume = 25;
constexpr int refreshMs = 50;
// How long a position asked for with left or right counts as where the song is, while the
// output still plays what was rendered before (about 341 ms) and the next row starts.
constexpr auto orderRequestGrace = std::chrono::milliseconds(1000);

// The level that lights each cell of a bar: round(16384 * 10^(-3 * (8 - i) / 20)), i = 1..8.
constexpr std::uint32_t barThresholds[8] = {1460, 2063, 2914, 4115, 5813, 8211, 11599, 16384};

// The title as printable ASCII: a module's name is not allowed to drive the terminal.
void printableTitle(char (&out)[21]) {
    const char* title = xmGetTitle();
    std::size_t i = 0;
    for (; i < 20 && title[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(title[i]);
        out[i] = c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    out[i] = '\0';
}

void bar(std::uint32_t level, char (&out)[9]) {
    for (int i = 0; i < 8; ++i) out[i] = level >= barThresholds[i] ? '#' : '.';
    out[8] = '\0';
}

void showStatus(platform::RawTerminal& terminal, const char* title, unsigned volume, bool paused) {
    const std::uint32_t position = xmGetPosition();
    const std::uint32_t levels = xmGetLevels();
    const std::uint32_t seconds = xmGetTime() / 1000;
    char left[9], right[9];
    bar(levels >> 16, left);
    bar(levels & 0xFFFF, right);
    // 79 columns at most (below 100 minutes), so that it is whole on an 80-column terminal.
    char line[128];
    std::snprintf(line, sizeof line, "%-20s %2u:%02u  pos %3u row %3u  L%s R%s  vol %2u %s", title, seconds / 60,
                  seconds % 60, position >> 16, position & 0xFFFF, left, right, volume, paused ? "paused" : "");
    terminal.showLine(line);
}

// Status line and keys until q, Escape, a signal or (with stopAtEnd) the end of the song.
int playInteractively(const char* title, std::uint32_t songLength, bool stopAtEnd, bool paused) {
    platform::RawTerminal terminal;
    unsigned volume = topVolume;
    std::uint32_t wanted = 0;  // the song position last asked for
    auto wantedAt = std::chrono::steady_clock::time_point{};
    bool wantedPending = false;
    int status = 0;
    for (bool quit = false; !quit;) {
        if (stopAtEnd && !xm::playerActive()) break;
        showStatus(terminal, title, volume, paused);
        const int key = terminal.readKey(refreshMs);
        switch (key) {
            case ' ':
                paused = !paused;
                if (paused)
                    xmPause();
                else
                    xmResume();
                break;
            case '+':
            case '=':
                if (volume < topVolume) xmSetVolume(++volume);
                break;
            case '-':
            case '_':
                if (volume > 0) xmSetVolume(--volume);
                break;
            case platform::TerminalLeft:
            case platform::TerminalRight: {
                const std::uint32_t heard = xmGetPosition() >> 16;
                const auto now = std::chrono::steady_clock::now();
                if (wantedPending && (heard == wanted || now - wantedAt > orderRequestGrace)) wantedPending = false;
                const std::uint32_t from = wantedPending ? wanted : heard;
                if (key == platform::TerminalRight)
                    wanted = from + 1 < songLength ? from + 1 : 0;
                else
                    wanted = from > 0 ? from - 1 : 0;
                xmSetOrder(std::uint16_t(wanted));
                wantedAt = now;
                wantedPending = true;
                break;
            }
            case 'q':
            case 'Q':
            case platform::TerminalEscape: quit = true; break;
            case platform::TerminalInterrupt:
                quit = true;
                status = 130;  // the shell's convention for a program ended by a signal
                break;
            default: break;
        }
    }
    xmPlay(nullptr, 0, 0);
    std::printf("\n");
    return status;
}

}  // namespace

int runPlay(int argc, char** argv) {
    bool stopAtEnd = false;
    bool paused = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stop-at-end") == 0) {
            stopAtEnd = true;
        } else if (std::strcmp(argv[i], "--paused") == 0) {
            paused = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return fail("unknown option '%s' (try zarvik-xm play --help)", argv[i]);
        } else if (path == nullptr) {
            path = argv[i];
        } else {
            return fail("play takes one FILE.xm (try zarvik-xm play --help)");
        }
    }
    if (path == nullptr) return fail("play takes FILE.xm (try zarvik-xm play --help)");

    const bool interactive = platform::terminalIsInteractive();
    // Without a terminal nothing could resume the song or end it before its end.
    if (!interactive && paused) return fail("--paused needs a terminal to resume from");
    if (!interactive) stopAtEnd = true;

    // A look of our own first, for the reason when the file is not a module the player takes;
    // the player then loads the same bytes, and so comes to the same verdict.
    std::vector<std::uint8_t> image;
    if (!loadSongFile(path, xm::LoadParts::AllButSampleData, &image)) return 1;
    const std::uint32_t songLength = xm::songFacts().songLength;
    xm::unloadSong();

    xmSetVolume(topVolume);
    const std::uint32_t options = (stopAtEnd ? XM_STOP_AT_END : 0u) | (paused ? XM_START_PAUSED : 0u);
    const int started = image.empty() ? xmPlay(path, 0, XM_SOURCE_FILE | options)
                                      : xmPlay(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY | options);
    std::vector<std::uint8_t>().swap(image);  // the song is in the player's heap now
    if (started == 0) {
        if (stopAtEnd) return fail("cannot play %s: the song ends within its first 341 ms", path);
        return fail("cannot play %s: the audio device does not start", path);
    }
    char title[21];
    printableTitle(title);

    if (interactive) return playInteractively(title, songLength, stopAtEnd, paused);

    std::printf("%s\n", title);
    std::fflush(stdout);
    while (xm::playerActive()) std::this_thread::sleep_for(std::chrono::milliseconds(refreshMs));
    xmPlay(nullptr, 0, 0);
    return 0;
}

}  // namespace zxm
