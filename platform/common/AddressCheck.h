// The addresses the opener may be given: http, https and mailto, printable ASCII without
// blanks, quotes or the characters a shell or the opener could read as syntax.
#pragma once

#include <cstring>

namespace platform {

inline bool addressAllowed(const char* address) {
    if (address == nullptr) return false;
    auto prefixed = [address](const char* scheme) {
        for (std::size_t i = 0; scheme[i] != '\0'; ++i)
            if ((static_cast<unsigned char>(address[i]) | 0x20) != static_cast<unsigned char>(scheme[i])) return false;
        return true;
    };
    std::size_t start = 0;
    if (prefixed("https://"))
        start = 8;
    else if (prefixed("http://"))
        start = 7;
    else if (prefixed("mailto:"))
        start = 7;
    else
        return false;
    const std::size_t length = std::strlen(address);
    if (length == start || length > 2048) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr) return false;
    }
    return address[start] != '-';
}

}  // namespace platform
