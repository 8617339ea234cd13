// The running program's own file, and new program files: a packed copy of the viewer carries a
// payload after its image and reads it back from there at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The size in bytes of the file the program was started from; -1 when it cannot be opened.
std::int64_t ownProgramSize();
// Reads exactly `size` bytes at `offset` of that file; false when they are not all there.
bool readOwnProgram(std::int64_t offset, void* destination, std::size_t size);

// A path naming that file, for comparing it with an output (new programs go through
// OutputFile.h).
std::string ownProgramPath();

}  // namespace platform
