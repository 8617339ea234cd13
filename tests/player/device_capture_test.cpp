// The player through the real SDL device in real time: what SDL's disk driver and a PulseAudio
// null sink receive is, sample for sample, zarvik-xm's offline render, and the song position
// follows the blocks the device has taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/Offline.h"
#include "music/Xm.h"
#include "realtime_support.h"

namespace {

using namespace realtime;

const std::string module = std::string(ZARVIK_CORPUS_DIR) + "/xm/njam-data__dali.xm";
constexpr std::uintmax_t bytesPerSecond = 192000;
constexpr long blockFrames = xm::blockFrames;

// The position record of every block as the player renders them one after the other, from the
// start of the song: global block g is ring block g mod 16.
std::vector<std::uint32_t> blockPositions(const std::string& path, int blocks) {
    std::vector<std::uint32_t> positions;
    const bool loaded = xm::loadSong(path.c_str(), 0, XM_SOURCE_FILE).loads();
    EXPECT_TRUE(loaded) << path;
    xm::startRendering({});
    for (int g = 0; loaded && g < blocks; ++g) {
        EXPECT_EQ(xm::renderNextBlock().frames, xm::blockFrames);
        positions.push_back(xm::lastBlock().position);
    }
    xm::unloadSong();
    return positions;
}

// Compares a capture with the render; the capture may end in silence once the device stopped.
void expectCaptureIsTheRender(const std::vector<std::int16_t>& captured, const std::vector<std::int16_t>& rendered,
                              long start, double atLeastSeconds) {
    const long frames = long(captured.size() / 2) - start;
    ASSERT_GE(frames, long(atLeastSeconds * 48000)) << "too little of the song was captured";
    ASSERT_GE(long(rendered.size() / 2), frames) << "render the test longer";
    const long same = firstDifference(captured, start, rendered);
    EXPECT_TRUE(same == frames || silentFrom(captured, std::size_t(start + same)))
        << "capture and render differ at frame " << same << " of " << frames << " (not a silent tail)";
    EXPECT_GE(same, long(atLeastSeconds * 48000)) << "the frames that match";
}

// A sound server on a busy machine drops a few frames now and then, or plays a moment of
// silence in their place. The capture must still be the render in order: after each such
// glitch the sound picks up again a little further on in the render, never behind it (a stale
// ring block would be) and never far ahead (a block played too early would be).
void expectCaptureIsTheRenderWithGlitches(const std::vector<std::int16_t>& captured,
                                          const std::vector<std::int16_t>& rendered, long start,
                                          double atLeastSeconds) {
    constexpr long window = 16;      // frames that must agree to pick the sound up again
    constexpr long furthest = 4800;  // 100 ms
    const long capturedFrames = long(captured.size() / 2);
    const long renderedFrames = long(rendered.size() / 2);
    auto frameEquals = [&](long c, long r) {
        return captured[2 * c] == rendered[2 * r] && captured[2 * c + 1] == rendered[2 * r + 1];
    };
    long c = start, r = 0, glitches = 0;
    while (c + window < capturedFrames) {
        ASSERT_LT(r + window + furthest, renderedFrames) << "render the test longer";
        if (frameEquals(c, r)) {
            ++c, ++r;
            continue;
        }
        ++glitches;
        const long at = c;
        while (c < capturedFrames && captured[2 * c] == 0 && captured[2 * c + 1] == 0) ++c, ++r;
        if (c + window >= capturedFrames) break;
        long found = -1;
        for (long to = r - (c - at); to <= r + furthest && found < 0; ++to) {
            long k = 0;
            while (k < window && to >= 0 && frameEquals(c + k, to + k)) ++k;
            if (k == window) found = to;
        }
        ASSERT_GE(found, 0) << "captured frame " << c - start << " is nowhere in the render from frame " << r;
        r = found;
    }
    std::printf("%ld glitches of the sound server\n", glitches);
    EXPECT_GE(r, long(atLeastSeconds * 48000)) << "the frames of the render heard";
}

class RealDevice : public ::testing::Test {
protected:
    void SetUp() override { folder = tempFolder(); }
    void TearDown() override {
        xmPlay(nullptr, 0, 0);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove_all(folder);
    }
    std::string folder;
};

struct Sample {
    std::uintmax_t fileBytes;  // what the device had written when the position was read
    std::uint32_t position;
};

TEST_F(RealDevice, DiskDriverPlaysTheRenderAndThePositionFollowsTheBlocksHeard) {
    const std::string capture = folder + "capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");  // zero would run hundreds of times faster than real time

    ASSERT_NE(xmPlay(module.c_str(), 0, XM_SOURCE_FILE), 0);
    std::vector<Sample> samples;
    const bool played = waitFor([&] {
        // A reading counts only when no block was written around it.
        const std::uintmax_t before = fileSize(capture);
        const std::uint32_t position = xmGetPosition();
        if (fileSize(capture) == before) samples.push_back({before, position});
        return before >= 4 * bytesPerSecond;
    });
    ASSERT_TRUE(played) << "the disk driver wrote " << fileSize(capture) << " bytes";
    const std::uintmax_t bytesBeforeStop = fileSize(capture);
    xmPlay(nullptr, 0, 0);

    const std::string bytes = readText(capture).substr(0, bytesBeforeStop);
    const std::vector<std::int16_t> captured = samplesOf(bytes);
    const std::vector<std::int16_t> rendered = renderWithTool(module, 8, folder);
    const long start = alignment(captured, rendered);
    ASSERT_GE(start, 0) << "no sound captured";
    EXPECT_EQ(start % blockFrames, 0) << "the ring starts on a device buffer";
    expectCaptureIsTheRender(captured, rendered, start, 3.0);

    // The device names the block it takes next, and the feed thread sees that within about 5 ms:
    // the position read is that of the block after the last one taken, or of the last one while
    // the feed thread catches up. The driver writes through a stdio buffer, so the file holds
    // those blocks or one less. A loaded machine may delay the feed thread a block or two more.
    const std::vector<std::uint32_t> positions = blockPositions(module, 400);
    constexpr long lagAllowed = 2;
    std::uint32_t last = 0;
    long distinct = 0;
    for (const Sample& s : samples) {
        const long written = (long(s.fileBytes / 4) - start) / blockFrames;  // blocks of the song written
        if (written < 1) {
            EXPECT_EQ(s.position, positions[0]) << "before the ring started";
            continue;
        }
        ASSERT_LT(written + 1, long(positions.size()));
        bool found = false;
        for (long g = written - 1 - lagAllowed; g <= written + 1 && !found; ++g)
            found = g >= 0 && positions[g] == s.position;
        EXPECT_TRUE(found) << "position " << std::hex << s.position << std::dec << " read when " << written
                           << " blocks were written; block " << written << " holds " << std::hex << positions[written];
        EXPECT_GE(s.position, last) << "the position went back";
        if (s.position != last) ++distinct;
        last = s.position;
    }
    EXPECT_GT(distinct, 20) << "the position moved along with the song";
}

TEST_F(RealDevice, PulseAudioNullSinkPlaysTheRender) {
    const std::string runtime = folder + "pulse";
    std::filesystem::create_directories(runtime);
    const std::string socket = runtime + "/native";
    // A private server: its own runtime folder and home, no session bus, a null sink to record.
    Background server("env HOME=" + quote(runtime) + " XDG_RUNTIME_DIR=" + quote(runtime) +
                          " XDG_CONFIG_HOME=" + quote(runtime) + " DBUS_SESSION_BUS_ADDRESS=disabled: " +
                          "pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes " +
                          quote("-Lmodule-native-protocol-unix socket=" + socket + " auth-anonymous=1") + " " +
                          quote("-Lmodule-null-sink sink_name=sink rate=48000 format=s16le channels=2"),
                      folder + "pulseaudio.log", folder + "pulseaudio.log");
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(socket); }, 30)) << readText(folder + "pulseaudio.log");
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);

    const std::string capture = folder + "capture.raw";
    Background recorder("parec -d sink.monitor --format=s16le --rate=48000 --channels=2 --raw", capture,
                        folder + "parec.log");
    // Recording has begun once the sink's silence arrives; only then may the song start.
    ASSERT_TRUE(waitFor([&] { return fileSize(capture) > 0; }, 30)) << readText(folder + "parec.log");

    ASSERT_NE(xmPlay(module.c_str(), 0, XM_SOURCE_FILE), 0) << "SDL opened no PulseAudio device";
    // The sink needs a moment before sound flows; wait until 3 s of song have arrived.
    const bool played = waitFor([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string bytes = readText(capture);
        const std::vector<std::int16_t> captured = samplesOf(bytes);
        const long first = firstNonZeroFrame(captured);
        return first >= 0 && long(captured.size() / 2) - first >= 3 * 48000;
    });
    ASSERT_TRUE(played) << readText(folder + "parec.log");
    recorder.stop();
    xmPlay(nullptr, 0, 0);
    server.stop();
    unsetenv("PULSE_SERVER");

    const std::vector<std::int16_t> captured = samplesOf(readText(capture));
    const std::vector<std::int16_t> rendered = renderWithTool(module, 12, folder);
    const long start = alignment(captured, rendered);
    ASSERT_GE(start, 0);
    expectCaptureIsTheRenderWithGlitches(captured, rendered, start, 2.9);
}

}  // namespace
