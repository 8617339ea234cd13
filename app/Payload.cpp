// The payload's trailer: sizes, flags and a checksum over all of it, then a magic word last, so
// the end of the file alone tells whether a payload is there.
#include "app/Payload.h"

#include <cstring>

#include "formats/LittleEndian.h"

namespace payload {
namespace {

constexpr unsigned char magic[8] = {'Z', 'R', 'P', 'A', 'C', 'K', '0', '1'};

// FNV-1a over 64 bits: any damaged byte shows; nobody forges a payload for their own program.
std::uint64_t fnv1a(const unsigned char* data, std::size_t size, std::uint64_t hash = 0xCBF29CE484222325u) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3u;
    return hash;
}

// Layout: document size, song size, flags, then the checksum of the parts and those 12 bytes.
std::uint64_t checksumOf(const unsigned char* parts, std::size_t partsSize, const unsigned char* fields) {
    return fnv1a(fields, 12, fnv1a(parts, partsSize));
}

}  // namespace

std::vector<unsigned char> build(const Contents& contents) {
    std::vector<unsigned char> out(contents.document.begin(), contents.document.end());
    out.insert(out.end(), contents.song.begin(), contents.song.end());
    const std::size_t partsSize = out.size();
    unsigned char trailer[trailerSize] = {};
    le::write32(trailer, static_cast<std::uint32_t>(contents.document.size()));
    le::write32(trailer + 4, static_cast<std::uint32_t>(contents.song.size()));
    le::write32(trailer + 8, contents.flags);
    le::write64(trailer + 16, checksumOf(out.data(), partsSize, trailer));
    std::memcpy(trailer + 24, magic, sizeof magic);
    out.insert(out.end(), trailer, trailer + trailerSize);
    return out;
}

std::optional<Location> locate(const unsigned char* trailer, std::uint64_t fileSize) {
    if (fileSize < trailerSize || std::memcmp(trailer + 24, magic, sizeof magic) != 0) return std::nullopt;
    Location location{};
    location.documentSize = le::read32(trailer);
    location.songSize = le::read32(trailer + 4);
    location.flags = le::read32(trailer + 8);
    location.checksum = le::read64(trailer + 16);
    if (le::read32(trailer + 12) != 0 || location.documentSize > maximumPart || location.songSize > maximumPart)
        return std::nullopt;
    const std::uint64_t payloadSize = std::uint64_t(location.documentSize) + location.songSize + trailerSize;
    if (payloadSize > fileSize) return std::nullopt;
    location.imageSize = fileSize - payloadSize;
    return location;
}

std::optional<Contents> unpack(const Location& location, const unsigned char* parts) {
    unsigned char fields[12];
    le::write32(fields, location.documentSize);
    le::write32(fields + 4, location.songSize);
    le::write32(fields + 8, location.flags);
    if (checksumOf(parts, std::size_t(location.documentSize) + location.songSize, fields) != location.checksum)
        return std::nullopt;
    Contents contents;
    contents.flags = location.flags;
    contents.document.assign(parts, parts + location.documentSize);
    contents.song.assign(parts + location.documentSize, parts + location.documentSize + location.songSize);
    return contents;
}

}  // namespace payload
