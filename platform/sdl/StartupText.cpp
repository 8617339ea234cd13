// Start-up texts on Linux: the streams the shell gave the program.
#include "platform/StartupText.h"

#include <cstdio>

namespace platform {

void reportStartupText(const char* text, StartupText kind, const char*) {
    std::FILE* to = kind == StartupText::Error ? stderr : stdout;
    std::fputs(text, to);
    std::fflush(to);
}

}  // namespace platform
