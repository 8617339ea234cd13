// The page's own file, as the platform reads a program's: the payload that --pack put into the
// page, handed over by the page's script before the show starts.
#pragma once

#include <cstddef>

namespace platform {

// Copies the bytes; what ownProgramSize and readOwnProgram read from then on.
void setOwnPage(const unsigned char* bytes, std::size_t size);

}  // namespace platform
