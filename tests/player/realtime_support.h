// What the real-time player tests share: files the device writes, raw PCM, aligning a capture
// with an offline render, and processes started and ended by id.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/TempName.h"

namespace realtime {

using testsupport::readText;

inline std::uintmax_t fileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// 16-bit little-endian samples, left and right interleaved; a trailing odd byte is dropped.
inline std::vector<std::int16_t> samplesOf(const std::string& bytes, std::size_t offset = 0) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = offset; i + 1 < bytes.size(); i += 2)
        samples.push_back(std::int16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    return samples;
}

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A fresh folder of this test's own (other builds may run the same tests at the same time). No
// test name in it: the PulseAudio socket made inside must stay well within a socket path's room.
inline std::string tempFolder() {
    std::random_device random;
    const std::string folder = testsupport::tempName("player-" + std::to_string(random()) + "/");
    std::filesystem::create_directories(folder);
    return folder;
}

// Waits for `condition`; a generous limit only so that a broken run ends instead of hanging.
inline bool waitFor(const std::function<bool()>& condition, int limitSeconds = 60) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The offline render of the module by zarvik-xm: `seconds` of 16-bit stereo samples.
inline std::vector<std::int16_t> renderWithTool(const std::string& module, double seconds, const std::string& folder) {
    const std::string wav = folder + "render.wav";
    const std::string command = quote(ZARVIK_XM) + " render --seconds " + std::to_string(seconds) + " " +
                                quote(module) + " " + quote(wav) + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return samplesOf(readText(wav), 44);
}

inline long firstNonZeroFrame(const std::vector<std::int16_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0) return long(i / 2);
    return -1;
}

// Where in the capture the render's frame 0 lies: the device plays silence of its own before
// the ring starts, so both are aligned on their first sound.
inline long alignment(const std::vector<std::int16_t>& captured, const std::vector<std::int16_t>& rendered) {
    const long inRender = firstNonZeroFrame(rendered);
    const long inCapture = firstNonZeroFrame(captured);
    if (inRender < 0 || inCapture < 0) return -1;
    return inCapture - inRender;
}

// The first frame, counted from the render's start, at which the capture (from frame `start`)
// differs from the render; the number of frames compared when none does.
inline long firstDifference(const std::vector<std::int16_t>& captured, long start,
                            const std::vector<std::int16_t>& rendered) {
    const std::size_t from = std::size_t(start) * 2;
    std::size_t i = 0;
    for (; from + i < captured.size() && i < rendered.size(); ++i)
        if (captured[from + i] != rendered[i]) break;
    return long(i / 2);
}

inline bool silentFrom(const std::vector<std::int16_t>& samples, std::size_t frame) {
    for (std::size_t i = frame * 2; i < samples.size(); ++i)
        if (samples[i] != 0) return false;
    return true;
}

// A program started in the background for the test, ended by its process id and reaped.
class Background {
public:
    // `command` is one simple command for sh; its standard output goes to `output`, its
    // standard error to `log`.
    Background(const std::string& command, const std::string& output, const std::string& log) {
        // The shell tells its id and then becomes the command, so that the id is the command's.
        const std::string line = "echo $$; exec " + command + " >" + quote(output) + " 2>" + quote(log) + " </dev/null";
        pipe_ = ::popen(line.c_str(), "r");
        EXPECT_NE(pipe_, nullptr) << line;
        if (pipe_ && std::fscanf(pipe_, "%ld", &pid_) != 1) pid_ = 0;
        EXPECT_GT(pid_, 1) << line;
    }
    ~Background() { stop(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    void stop() {
        if (pipe_ == nullptr) return;
        if (pid_ > 1) {
            // Gone already is as good: pclose waits either way.
            [[maybe_unused]] int status = std::system(("kill " + std::to_string(pid_) + " 2>/dev/null").c_str());
        }
        ::pclose(pipe_);  // waits for it
        pipe_ = nullptr;
    }

private:
    std::FILE* pipe_ = nullptr;
    long pid_ = 0;
};

}  // namespace realtime
