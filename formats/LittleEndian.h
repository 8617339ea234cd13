// Little-endian fields, the byte order of every file format we read or write (XM, BMP, ICO, WAV,
// the payload trailer). Byte by byte, so neither the machine's order nor alignment matters.
#pragma once

#include <cstdint>
#include <vector>

namespace le {

constexpr std::uint32_t read16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
constexpr std::uint32_t read32(const std::uint8_t* p) { return read16(p) | read16(p + 2) << 16; }
constexpr std::uint64_t read64(const std::uint8_t* p) {
    return read32(p) | static_cast<std::uint64_t>(read32(p + 4)) << 32;
}

constexpr void write16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void write32(std::uint8_t* p, std::uint32_t v) {
    write16(p, v);
    write16(p + 2, v >> 16);
}
constexpr void write64(std::uint8_t* p, std::uint64_t v) {
    write32(p, static_cast<std::uint32_t>(v));
    write32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

inline void append16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    append16(out, v);
    append16(out, v >> 16);
}

}  // namespace le
