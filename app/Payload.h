// What a packed copy of the viewer carries after its program image: a document and a song, and
// a trailer at the very end of the file that finds and checks them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace payload {

constexpr std::size_t trailerSize = 32;
// Documents and songs far beyond any real one; a trailer claiming more is damaged.
constexpr std::uint32_t maximumPart = 64u << 20;

enum Flags : std::uint32_t {
    HasDocument = 1,
    HasSong = 2,
    DocumentUtf8 = 4,   // packed with --utf8
    CueAtFirstRow = 8,  // the song never reaches position 1, row 15
};

struct Contents {
    std::uint32_t flags = 0;
    std::vector<unsigned char> document;  // the file's bytes; the reader's rules apply on loading
    std::vector<unsigned char> song;      // an XM module the player loads
};

// The trailer's findings: where the program image ends and how much follows it.
struct Location {
    std::uint64_t imageSize;
    std::uint32_t documentSize;
    std::uint32_t songSize;
    std::uint32_t flags;
    std::uint64_t checksum;
};

// The payload to append after an image: document, song, trailer.
std::vector<unsigned char> build(const Contents& contents);
// Reads the last trailerSize bytes of a file of `fileSize` bytes; nothing when they are no
// trailer of ours or claim more than the file holds.
std::optional<Location> locate(const unsigned char* trailer, std::uint64_t fileSize);
// The parts that follow the image (documentSize + songSize bytes), checked against the trailer;
// nothing when they are damaged.
std::optional<Contents> unpack(const Location& location, const unsigned char* parts);

}  // namespace payload
