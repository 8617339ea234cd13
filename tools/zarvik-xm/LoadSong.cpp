// Loads a module file into the player's song the way xmPlay does, without a device. The loader
// says only yes or no; the tool first looks at the file itself to say why it refuses one.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Commands.h"
#include "music/Offline.h"
#include "music/Song.h"
#include "platform/File.h"

namespace zxm {

namespace {

constexpr char signature[] = "Extended Module: ";
constexpr std::size_t signatureBytes = sizeof signature - 1;
constexpr std::int64_t headerSizeAt = 60, channelsAt = 68, patternsAt = 70, instrumentsAt = 72;
constexpr std::int64_t fixedHeaderBytes = 80;  // up to the order list
constexpr std::int64_t patternHeaderBytes = 9;
constexpr std::int64_t instrumentStartBytes = 33;  // size, name, type, sample count, sample header size
constexpr std::uint8_t compressedMarker = 0xAD;    // 4-bit ADPCM: 16 bytes of table, then nibbles
constexpr std::int64_t maxSamplesPerInstrument = 16, maxSampleHeaderBytes = 40;

struct FileCloser {
    void operator()(platform::File* file) const { platform::closeFile(file); }
};
using OpenFile = std::unique_ptr<platform::File, FileCloser>;

std::uint32_t u16(const unsigned char* p) { return p[0] | p[1] << 8; }
std::uint32_t u32(const unsigned char* p) { return u16(p) | u16(p + 2) << 16; }

// Reads n bytes at `offset`, zeros where the file ends first (as the loader sees them); the
// count the file delivered.
std::int64_t readAt(platform::File* file, std::int64_t offset, unsigned char* out, std::int64_t n) {
    std::memset(out, 0, static_cast<std::size_t>(n));
    if (!platform::seekFile(file, offset)) return 0;
    std::int64_t done = 0;
    while (done < n) {
        const std::int64_t got = platform::readFile(file, out + done, static_cast<std::size_t>(n - done));
        if (got <= 0) break;
        done += got;
    }
    return done;
}

bool reaches(platform::File* file, std::int64_t end) {
    unsigned char last;
    return end <= 0 || readAt(file, end - 1, &last, 1) == 1;
}

// The file ends before its header or pattern data do, or inside the sample headers or data of
// an instrument that has samples. Trackers may leave trailing empty instruments out, and the
// loader reads them as empty: a file that ends in or before one is whole.
bool truncated(platform::File* file, const unsigned char* header) {
    std::int64_t at = headerSizeAt + u32(header + headerSizeAt);
    if (!reaches(file, at)) return true;
    for (std::uint32_t p = 0, count = u16(header + patternsAt); p < count; ++p) {
        unsigned char pattern[patternHeaderBytes];
        if (readAt(file, at, pattern, patternHeaderBytes) < patternHeaderBytes) return true;
        at += std::int64_t(u32(pattern)) + u16(pattern + 7);
        if (!reaches(file, at)) return true;
    }
    for (std::uint32_t i = 0, count = header[instrumentsAt]; i < count; ++i) {
        unsigned char start[instrumentStartBytes];
        readAt(file, at, start, instrumentStartBytes);
        const std::int64_t samples = start[27], sampleHeaderBytes = u32(start + 29);
        at += u32(start);
        if (samples == 0) continue;
        if (samples > maxSamplesPerInstrument || sampleHeaderBytes > maxSampleHeaderBytes) return false;  // the loader's to refuse
        std::int64_t data = 0;
        for (std::int64_t s = 0; s < samples; ++s) {
            unsigned char sample[18] = {};
            const std::int64_t wanted = sampleHeaderBytes < 18 ? sampleHeaderBytes : 18;
            if (readAt(file, at + s * sampleHeaderBytes, sample, wanted) < wanted) return true;
            const std::int64_t length = u32(sample);
            data += sample[17] == compressedMarker ? 16 + (length + 1) / 2 : length;
        }
        at += samples * sampleHeaderBytes + data;
        if (!reaches(file, at)) return true;
    }
    return false;
}

// Why the tool refuses the module at `path`, as the message to print; empty when these checks
// find nothing (the loader may still refuse it).
// What `path` names; paths are UTF-8 here as everywhere (any script on Windows).
std::filesystem::file_status statusOf(const char* path) {
    std::error_code error;
    try {
        return std::filesystem::status(std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(path))),
                                       error);
    } catch (const std::exception&) {
        return {};  // not UTF-8: the open below tells
    }
}

std::string refusal(const char* path) {
    const std::string name = path;
    const auto status = statusOf(path);
    if (std::filesystem::is_directory(status)) return name + " is a directory";
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return name + " is not a regular file";
    const OpenFile file(platform::openFile(path));
    if (!file) {
        // Nothing that could make an open wait gets here; what opens now is no regular file.
        std::FILE* probe = platform::openStream(path, "rb");
        if (probe != nullptr) {
            std::fclose(probe);
            return name + " is not a regular file";
        }
        return "cannot read " + name + ": " + std::strerror(errno);
    }
    unsigned char header[fixedHeaderBytes];
    const std::int64_t got = readAt(file.get(), 0, header, fixedHeaderBytes);
    if (got == 0) return name + " is empty";
    if (got < std::int64_t(signatureBytes) || std::memcmp(header, signature, signatureBytes) != 0)
        return name + " is not an XM module (no \"" + signature + "\" signature)";
    if (got < fixedHeaderBytes) return name + " is truncated";
    const std::uint32_t channels = u16(header + channelsAt);
    if (channels < 1 || channels > std::uint32_t(xm::maxChannels))
        return name + " uses a feature this player does not support (" + std::to_string(channels) + " channels)";
    if (truncated(file.get(), header)) return name + " is truncated";
    return {};
}

}  // namespace

bool loadSongFile(const char* path) {
    const std::string refused = refusal(path);
    if (!refused.empty()) {
        fail("%s", refused.c_str());
        return false;
    }
    if (!xm::loadSong(path, 0, XM_SOURCE_FILE)) {
        xm::unloadSong();
        fail("cannot load %s: not an XM module this player can play", path);
        return false;
    }
    return true;
}

}  // namespace zxm
