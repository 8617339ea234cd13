// The payload's trailer: sizes, flags and a checksum over all of it, then a magic word last, so
// the end of the file alone tells whether a payload is there.
#include "app/Payload.h"

#include <cstring>

namespace payload {
namespace {

constexpr unsigned char magic[8] = {'Z', 'R', 'P', 'A', 'C', 'K', '0', '1'};

// FNV-1a over 64 bits: any damaged byte shows; nobody forges a payload for their own program.
std::uint64_t fnv1a(const unsigned char* data, std::size_t size, std::uint64_t hash = 0xCBF29CE484222325u) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3u;
    return hash;
}

void put32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
void put64(unsigned char* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
std::uint32_t get32(const unsigned char* at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | at[i];
    return value;
}
std::uint64_t get64(const unsigned char* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
    return value;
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
    put32(trailer, static_cast<std::uint32_t>(contents.document.size()));
    put32(trailer + 4, static_cast<std::uint32_t>(contents.song.size()));
    put32(trailer + 8, contents.flags);
    put64(trailer + 16, checksumOf(out.data(), partsSize, trailer));
    std::memcpy(trailer + 24, magic, sizeof magic);
    out.insert(out.end(), trailer, trailer + trailerSize);
    return out;
}

std::optional<Location> locate(const unsigned char* trailer, std::uint64_t fileSize) {
    if (fileSize < trailerSize || std::memcmp(trailer + 24, magic, sizeof magic) != 0) return std::nullopt;
    Location location{};
    location.documentSize = get32(trailer);
    location.songSize = get32(trailer + 4);
    location.flags = get32(trailer + 8);
    location.checksum = get64(trailer + 16);
    if (get32(trailer + 12) != 0 || location.documentSize > maximumPart || location.songSize > maximumPart)
        return std::nullopt;
    const std::uint64_t payloadSize = std::uint64_t(location.documentSize) + location.songSize + trailerSize;
    if (payloadSize > fileSize) return std::nullopt;
    location.imageSize = fileSize - payloadSize;
    return location;
}

std::optional<Contents> unpack(const Location& location, const unsigned char* parts) {
    unsigned char fields[12];
    put32(fields, location.documentSize);
    put32(fields + 4, location.songSize);
    put32(fields + 8, location.flags);
    if (checksumOf(parts, std::size_t(location.documentSize) + location.songSize, fields) != location.checksum)
        return std::nullopt;
    Contents contents;
    contents.flags = location.flags;
    contents.document.assign(parts, parts + location.documentSize);
    contents.song.assign(parts + location.documentSize, parts + location.documentSize + location.songSize);
    return contents;
}

}  // namespace payload
