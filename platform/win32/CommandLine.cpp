// Unquoting of the command-line string, kept apart from WinMain so it can be tested.
#include "platform/win32/CommandLine.h"

#include <cstring>

namespace platform {

std::string pathFromCommandLine(const char* commandLine) {
    if (commandLine == nullptr) return {};
    const std::size_t length = std::strlen(commandLine);
    if (std::memchr(commandLine, ' ', length) == nullptr) return std::string(commandLine, length);
    if (length < 3) return {};
    return std::string(commandLine + 1, length - 3);
}

}  // namespace platform
