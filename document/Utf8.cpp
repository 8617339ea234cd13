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

// The pictures of the bytes the font draws blank, and the glyph shown for each instead.
constexpr Glyph standIns[] = {
    {0x25CB, 'o'},   // ○ white circle (byte 9, a tab)
    {0x25D9, 0x08},  // ◙ inverse white circle (byte 10, a line feed): ◘ inverse bullet
    {0x266A, 0x0E},  // ♪ eighth note (byte 13, a carriage return): ♫ beamed eighth notes
};

// The second byte of a sequence after these leads has a narrower range: it rules out overlong
// forms, surrogates and values above U+10FFFF.
struct LeadRule {
    unsigned char first, last;  // lead bytes
    int continuations;
    unsigned char low, high;  // the range of the first continuation byte
};
// clang-format off
constexpr LeadRule leadRules[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};
// clang-format on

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
    for (const Glyph& standIn : standIns)
        if (standIn.codePoint == codePoint) return standIn.byte;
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

void Utf8Check::feed(unsigned char byte) {
    if (!ok) return;
    if (needed > 0) {
        ok = byte >= low && byte <= high;
        low = 0x80;
        high = 0xBF;
        --needed;
        return;
    }
    if (byte < 0x80) return;
    sawMultiByte = true;
    for (const LeadRule& rule : leadRules) {
        if (byte >= rule.first && byte <= rule.last) {
            needed = rule.continuations;
            low = rule.low;
            high = rule.high;
            return;
        }
    }
    ok = false;  // a continuation byte without a lead, or a byte that never leads
}
