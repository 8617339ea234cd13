// UTF-8, the program's text everywhere above the platform layer, to and from the wide strings
// of the Win32 "W" functions.
#pragma once

#include <string>

namespace platform {

// Bytes that are not UTF-8 are taken in the system's ANSI code page, as the "A" functions would.
std::wstring widen(const char* utf8);
std::string narrow(const wchar_t* wide, std::size_t length);
inline std::string narrow(const std::wstring& wide) { return narrow(wide.data(), wide.size()); }

}  // namespace platform
