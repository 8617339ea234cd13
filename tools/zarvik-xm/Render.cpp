// zarvik-xm render: plays the module through the player's block renderer into a WAV file or
// raw PCM on standard output, without any audio device.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Commands.h"
#include "formats/LittleEndian.h"
#include "music/Offline.h"
#include "platform/OutputFile.h"
#include "platform/Terminal.h"

namespace zxm {

// Checks the arguments and the output path, loads the song, then pulls blocks from the player
// until the song or the time limit ends. A WAV file starts with a header giving no data, which is
// rewritten once the number of frames is known; standard output gets the samples alone. The file
// is then either finished or abandoned, so a failed write does not end as a finished OUT.
const Command renderCommand = {
    "render", "[--seconds N] [--once] FILE.xm OUT.wav|-",
    "Renders the module to a 48000 Hz 16-bit stereo WAV file (\"-\": raw PCM on standard output).\n"
    "Stops at the end of the song, or after N seconds (default 600). With --once it also stops\n"
    "when the order comes back to a row already played (rows repeated by a pattern loop do not\n"
    "count). The last line printed gives the song seconds rendered.\n"
    "  --seconds N   at most N seconds of song (with --once, only when given)\n"
    "  --once        play the song once through\n",
    runRender};

namespace {

// A 44-byte RIFF header for `dataBytes` bytes of 48000 Hz 16-bit stereo PCM.
void wavHeader(unsigned char* h, std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk head: 44 - 8 = 36 header bytes, plus the data.
    le::write32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    le::write32(h + 16, 16);
    le::write16(h + 20, 1);  // PCM
    le::write16(h + 22, 2);
    le::write32(h + 24, xm::framesPerSecond);
    // Bytes a second: a frame is two 16-bit samples, 4 bytes, so 48000 frames make 192000.
    le::write32(h + 28, xm::framesPerSecond * 4);
    le::write16(h + 32, 4);
    le::write16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    le::write32(h + 40, dataBytes);
}

std::string whyNotWritten(platform::OutputRefusal refusal, const char* song) {
    switch (refusal) {
        case platform::OutputRefusal::Directory: return "is a directory";
        case platform::OutputRefusal::NotRegularFile: return "not a regular file";
        default: return std::string("is the same file as ") + song;
    }
}

bool parseSeconds(const char* text, double& seconds) {
    char* end = nullptr;
    seconds = std::strtod(text, &end);
    // The whole text must be a number: "10s" stops at the "s" and an empty text converts nothing.
    // NaN fails both comparisons and infinity the upper one. `seconds` is overwritten even on
    // failure.
    return end != text && *end == '\0' && seconds >= 0 && seconds <= 24.0 * 3600;
}

}  // namespace

int runRender(int argc, char** argv) {
    double seconds = 600;
    bool secondsGiven = false;
    bool once = false;
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            if (i + 1 >= argc || !parseSeconds(argv[i + 1], seconds))
                return fail("--seconds wants a number of seconds");
            secondsGiven = true;
            ++i;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return fail("unknown option '%s' (try zarvik-xm render --help)", argv[i]);
        } else if (pathCount < 2) {
            paths[pathCount++] = argv[i];
        } else {
            return fail("render takes one FILE.xm and one OUT (try zarvik-xm render --help)");
        }
    }
    if (pathCount != 2) return fail("render takes FILE.xm and OUT.wav or - (try zarvik-xm render --help)");
    const bool toStdout = std::strcmp(paths[1], "-") == 0;

    // A file is written beside OUT and takes its name only when complete; never over the song.
    if (!toStdout) {
        // Comes before the load, so that an unusable OUT is refused without reading the module.
        const platform::OutputCheck check = platform::checkOutput(paths[1], paths, 1);
        if (check.refusal != platform::OutputRefusal::None)
            return fail("cannot write %s: %s", paths[1], whyNotWritten(check.refusal, paths[0]).c_str());
    }

    if (!loadSongFile(paths[0])) return 1;

    // Without binary mode Windows would put a carriage return before each 0x0A byte of the
    // samples.
    if (toStdout) platform::setBinaryStandardOutput();
    platform::OutputFile* output = toStdout ? nullptr : platform::beginOutput(paths[1], false);
    std::FILE* out = toStdout ? stdout : output != nullptr ? platform::outputStream(output) : nullptr;
    if (!out) {
        xm::unloadSong();
        return fail("cannot write %s", paths[1]);
    }
    unsigned char header[44];
    if (!toStdout) {
        wavHeader(header, 0);
        std::fwrite(header, 1, sizeof header, out);
    }

    // The default 600 seconds bind only a plain render; --once alone runs until the player reports
    // the end.
    const bool limited = !once || secondsGiven;
    // Counted in 64 bits: a day of song is 4,147,200,000 frames.
    const std::uint64_t maxFrames = std::uint64_t(seconds * xm::framesPerSecond);

    xm::startRendering({.stopAtEnd = true, .onceThrough = once});

    std::uint64_t frames = 0;
    bool writeFailed = false;
    static unsigned char bytes[xm::blockFrames * 4];
    while (!limited || frames < maxFrames) {
        // The end of the song (or of once through) can fall inside a block: its frames up to
        // there are the song's last.
        const xm::RenderedBlock block = xm::renderNextBlock();
        const int songFrames = block.frames;
        if (songFrames == 0) break;
        std::uint64_t take = std::uint64_t(songFrames);
        // The last block is cut to the limit: with 100 frames left and 256 rendered, 100 are
        // written, and the loop's condition then ends it.
        if (limited && frames + take > maxFrames) take = maxFrames - frames;
        const std::int16_t* samples = block.samples;
        // Little-endian on the way out: where the host is too, the bytes are the samples' own.
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(bytes, samples, std::size_t(take) * 4);
        else
            for (std::uint64_t i = 0; i < take * 2; ++i) le::write16(bytes + 2 * i, std::uint16_t(samples[i]));
        if (std::fwrite(bytes, 4, take, out) != take) writeFailed = true;
        frames += take;
        // A short block is the song's last. The test uses the block's own length, not `take`,
        // which the limit may have cut.
        if (songFrames < xm::blockFrames || writeFailed) break;
    }
    xm::unloadSong();

    if (!toStdout) {
        const std::uint64_t dataBytes = frames * 4;
        // 0xFFFFFFDB is 0xFFFFFFFF - 36, the largest data size whose RIFF size still fits 32 bits.
        // A full day, 16,588,800,000 bytes, is beyond it, and its header then holds this cap.
        wavHeader(header, dataBytes > 0xFFFFFFDBu ? 0xFFFFFFDBu : std::uint32_t(dataBytes));
        if (std::fseek(out, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, out) != sizeof header)
            writeFailed = true;
        if (writeFailed)
            platform::abandonOutput(output);
        else if (!platform::finishOutput(output))
            writeFailed = true;
    } else if (std::fflush(out) != 0) {
        writeFailed = true;
    }
    if (writeFailed) return fail("cannot write %s", toStdout ? "standard output" : paths[1]);

    // With PCM on standard output the line goes to standard error, as it would otherwise end up
    // among the samples.
    std::fprintf(toStdout ? stderr : stdout, "song seconds: %.3f\n", double(frames) / xm::framesPerSecond);
    return 0;
}

}  // namespace zxm
