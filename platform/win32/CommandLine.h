// The document path in the command-line string that Windows hands to WinMain.
#pragma once

#include <string>

namespace platform {

// Without a blank the string is the path as it stands. With one it is taken for a quoted path
// followed by one more character (a launcher's trailing blank): the first character and the
// last two are dropped, never cutting below the empty string.
std::string pathFromCommandLine(const char* commandLine);

}  // namespace platform
