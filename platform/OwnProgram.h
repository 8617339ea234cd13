// The running program's own file, and new program files: a packed copy of the viewer carries a
// payload after its image and reads it back from there at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The size in bytes of the file the program was started from; -1 when it cannot be opened.
std::int64_t ownProgramSize();
// Reads exactly `size` bytes at `offset` of that file; false when they are not all there.
bool readOwnProgram(std::int64_t offset, void* destination, std::size_t size);

// Writes a program file whole, replacing what is at `path`, executable where files have modes
// (as the user's file-creation mask allows). False when it cannot be written completely.
bool writeProgramFile(const char* path, const void* data, std::size_t size);

}  // namespace platform
