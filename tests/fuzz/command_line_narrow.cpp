// The one Win32 call the command-line splitter makes, for a native build: UTF-16 to UTF-8 as
// WideCharToMultiByte(CP_UTF8, 0, ...) converts it, an unpaired surrogate becoming U+FFFD.
#include "platform/win32/Utf8.h"

namespace platform {

namespace {

// Each branch puts the top bits in the lead byte and six bits in each byte after it: 0x20AC
// becomes E2 82 AC.
void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string narrow(const wchar_t* wide, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        // Only the low 16 bits count as the unit, since a native wchar_t may be wider.
        const char32_t unit = static_cast<char32_t>(wide[i]) & 0xFFFF;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length) {
            const char32_t low = static_cast<char32_t>(wide[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half gives ten bits: D83D DE00 is 0x10000 + 0xF400 + 0x200 = 0x1F600. The
                // extra ++i skips the low half just used.
                append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // An unpaired high surrogate uses up only itself, so the unit after it is still converted
        // in its own turn.
        append(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return out;
}

}  // namespace platform
