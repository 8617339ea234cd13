// Reading existing regular files, with read access shared with other readers. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

class File;

// Null when missing, not a regular file (a directory, device, FIFO or socket), unreadable, or the
// empty path. Never waits: a FIFO without a writer is refused at once.
File* openFile(const char* path);
enum class OpenFailure { None, Missing, Directory, NotRegularFile, PermissionDenied, LinkLoop, Other };
// Why openFile(path) refuses `path`, asked after it did (None: it would open now). Never waits.
OpenFailure whyNotOpened(const char* path);
// Reads up to n bytes at the current offset; the count read, 0 at the end, -1 on error.
std::int64_t readFile(File* file, void* destination, std::size_t n);
bool seekFile(File* file, std::int64_t offsetFromStart);
void closeFile(File* file);

// A C stream over a path, for the tools that write files. Paths are UTF-8 here as everywhere
// (any script on Windows). Null when it does not open.
std::FILE* openStream(const char* path, const char* mode);

}  // namespace platform
