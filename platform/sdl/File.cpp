// Read-only file access over POSIX descriptors; only regular files count as files.
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

class File {
public:
    int descriptor;
};

File* openFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    // Asked before opening, so that a device is never opened at all; the open cannot block on
    // a FIFO, and what was opened is asked again in case the name changed meanwhile.
    struct stat status {};
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return new File{descriptor};
}

namespace {

OpenFailure failureOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return OpenFailure::Missing;
        case EACCES:
        case EPERM: return OpenFailure::PermissionDenied;
        case ELOOP: return OpenFailure::LinkLoop;
        default: return OpenFailure::Other;
    }
}

}  // namespace

OpenFailure whyNotOpened(const char* path) {
    if (path == nullptr || path[0] == '\0') return OpenFailure::Missing;
    struct stat status {};
    if (::stat(path, &status) != 0) return failureOf(errno);
    if (S_ISDIR(status.st_mode)) return OpenFailure::Directory;
    if (!S_ISREG(status.st_mode)) return OpenFailure::NotRegularFile;
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return failureOf(errno);
    ::close(descriptor);
    return OpenFailure::None;
}

std::int64_t readFile(File* file, void* destination, std::size_t n) {
    ssize_t got;
    do {
        got = ::read(file->descriptor, destination, n);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool seekFile(File* file, std::int64_t offsetFromStart) {
    return offsetFromStart >= 0 && ::lseek(file->descriptor, offsetFromStart, SEEK_SET) == offsetFromStart;
}

void closeFile(File* file) {
    if (file == nullptr) return;
    ::close(file->descriptor);
    delete file;
}

std::FILE* openStream(const char* path, const char* mode) { return std::fopen(path, mode); }

}  // namespace platform
