// The arguments on Linux: already split by the shell, already bytes.
#include "platform/Arguments.h"

namespace platform {

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace platform
