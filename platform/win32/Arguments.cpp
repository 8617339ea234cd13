// The arguments on Windows, from the wide command line rather than the ANSI argv.
#include "platform/Arguments.h"

#include "platform/win32/CommandLine.h"
#include "platform/win32/Win32.h"

namespace platform {

std::vector<std::string> programArguments(int, char**) { return splitCommandLine(GetCommandLineW()); }

}  // namespace platform
