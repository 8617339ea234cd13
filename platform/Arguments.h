// The program's command-line arguments as UTF-8, argv[0] first.
#pragma once

#include <string>
#include <vector>

namespace platform {

// On Linux the shell's argv as given. On Windows the wide command line, split as the C runtime
// splits it, so names outside the system's code page arrive whole; argc and argv are not used.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace platform
