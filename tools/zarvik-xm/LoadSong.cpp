// Loads a module file into the player's song with the player's own loader, whose verdict gives
// the reason for a refusal. The tool looks only at what the file system says of the path.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "Commands.h"
#include "music/ModuleCheck.h"
#include "music/Offline.h"
#include "music/Xm.h"
#include "platform/File.h"

namespace zxm {

namespace {

struct FileCloser {
    void operator()(platform::File* file) const { platform::closeFile(file); }
};
using OpenFile = std::unique_ptr<platform::File, FileCloser>;

// The path as the file system takes it; paths are UTF-8 here as everywhere (any script on
// Windows). Empty when it is not UTF-8: the open tells then.
std::filesystem::path fileSystemPath(const char* path) {
    try {
        return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(path)));
    } catch (const std::exception&) {
        return {};
    }
}

// The file's bytes into `bytes`; the message when the file system refuses them, else empty.
// `tooLarge` is set for a file beyond a memory image's 32-bit size, which loads from the file.
std::string readModuleFile(const char* path, std::vector<std::uint8_t>& bytes, bool& tooLarge) {
    const std::string name = path;
    std::error_code error;
    const std::filesystem::path at = fileSystemPath(path);
    const auto status = std::filesystem::status(at, error);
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
    constexpr std::size_t step = std::size_t(1) << 20;
    bytes.clear();
    tooLarge = false;
    const std::uintmax_t expected = std::filesystem::file_size(at, error);
    if (!error && expected >= std::numeric_limits<std::uint32_t>::max()) {
        tooLarge = true;
        return {};
    }
    if (!error) bytes.reserve(std::size_t(expected) + 1);
    for (;;) {
        const std::size_t have = bytes.size();
        if (have > std::numeric_limits<std::uint32_t>::max()) {
            tooLarge = true;
            bytes.clear();
            return {};
        }
        // All that is left of the size the file system gave in one read, else a step at a time.
        const std::size_t chunk = bytes.capacity() > have ? bytes.capacity() - have : step;
        bytes.resize(have + chunk);
        const std::int64_t got = platform::readFile(file.get(), bytes.data() + have, chunk);
        if (got < 0) return "cannot read " + name + ": " + std::strerror(errno);
        bytes.resize(have + std::size_t(got));
        if (got == 0) return {};
    }
}

}  // namespace

bool loadSongFile(const char* path, xm::LoadParts parts, std::vector<std::uint8_t>* image) {
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
    const std::string unreadable = readModuleFile(path, bytes, tooLarge);
    if (!unreadable.empty()) {
        fail("%s", unreadable.c_str());
        return false;
    }
    const xm::ModuleVerdict verdict =
        tooLarge ? xm::loadSong(path, 0, XM_SOURCE_FILE, parts)
                 : xm::loadSong(bytes.data(), std::uint32_t(bytes.size()), XM_SOURCE_MEMORY, parts);
    if (!verdict) {
        xm::unloadSong();
        fail("%s", xm::refusalMessage(verdict, path).c_str());
        return false;
    }
    const std::string shortfall = xm::shortfallMessage(verdict, path);
    if (!shortfall.empty()) warn("%s", shortfall.c_str());
    if (image != nullptr) *image = std::move(bytes);
    return true;
}

}  // namespace zxm
