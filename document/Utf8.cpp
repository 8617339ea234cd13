// UTF-8 decoding for documents and the code-page-437 mapping both ways.
#include "document/Utf8.h"

#include <algorithm>
#include <array>

#include "document/Cp437.h"

namespace {

struct Glyph {
    char32_t codePoint;
    unsigned char byte;
};

// Every glyph outside ASCII, by code point for a binary search: the pictures of bytes 0x01..0x1F
// and 0x7F, and the upper half.
constexpr std::size_t glyphCount = 31 + 1 + 128;
constexpr auto glyphsByCodePoint = [] {
    std::array<Glyph, glyphCount> table{};
    std::size_t n = 0;
    for (int byte = 1; byte < 256; ++byte)
        if (cp437Unicode[byte] >= 0x80) table.at(n++) = {cp437Unicode[byte], static_cast<unsigned char>(byte)};
    std::sort(table.begin(), table.end(), [](const Glyph& a, const Glyph& b) { return a.codePoint < b.codePoint; });
    return table;
}();

constexpr bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

int utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

int decodeUtf8(const unsigned char* bytes, std::size_t available, char32_t& codePoint) {
    if (available == 0) return 0;
    if (bytes[0] < 0x80) {
        codePoint = bytes[0];
        return 1;
    }
    const int length = utf8SequenceLength(bytes[0]);
    if (length == 0 || available < static_cast<std::size_t>(length)) return 0;
    char32_t value = bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (!continuation(bytes[i])) return 0;
        value = value << 6 | (bytes[i] & 0x3F);
    }
    // The lead bytes already exclude the overlong two-byte forms and values above U+13FFFF.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

unsigned char cp437ForCharacter(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
    const auto end = glyphsByCodePoint.end();
    const auto found = std::lower_bound(glyphsByCodePoint.begin(), end, codePoint,
                                        [](const Glyph& glyph, char32_t value) { return glyph.codePoint < value; });
    return found != end && found->codePoint == codePoint ? found->byte : '?';
}

int utf8ForCp437(unsigned char byte, char (&out)[4]) {
    const char32_t c = cp437Unicode[byte];
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}
