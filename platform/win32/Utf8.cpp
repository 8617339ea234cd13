// Conversions between UTF-8 and the wide strings of Win32.
#include "platform/win32/Utf8.h"

#include <cstring>

#include "platform/win32/Win32.h"

namespace platform {

// Converts text in two passes. One call without a buffer returns the size needed, and a second
// fills a string of exactly that size. widen demands strict UTF-8 first, so a single bad byte
// sends the whole string to the ANSI code page.
std::wstring widen(const char* utf8) {
    if (utf8 == nullptr || utf8[0] == '\0') return {};
    const int length = static_cast<int>(std::strlen(utf8));
    UINT codePage = CP_UTF8;
    int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, utf8, length, nullptr, 0);
    if (count == 0) {
        codePage = CP_ACP;
        count = MultiByteToWideChar(codePage, 0, utf8, length, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    if (count > 0)
        MultiByteToWideChar(codePage, codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, utf8, length, wide.data(), count);
    return wide;
}

// length counts wide characters without a terminator; a failed conversion counts zero and so gives
// an empty string.
std::string narrow(const wchar_t* wide, std::size_t length) {
    if (length == 0) return {};
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(count), '\0');
    if (count > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), utf8.data(), count, nullptr, nullptr);
    return utf8;
}

}  // namespace platform
