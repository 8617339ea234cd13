// The program's own file through the kernel's link to it, which holds even after a rename.
#include "platform/OwnProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Reports the running executable's size, bytes and path; each call resolves the link afresh and
// keeps nothing open between calls.
constexpr const char* ownPath = "/proc/self/exe";

}  // namespace

std::int64_t ownProgramSize() {
    struct stat status {};
    if (::stat(ownPath, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return status.st_size;
}

bool readOwnProgram(std::int64_t offset, void* destination, std::size_t size) {
    const int descriptor = ::open(ownPath, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    auto* to = static_cast<unsigned char*>(destination);
    std::size_t done = 0;
    // A read may return fewer bytes than asked, so each pass resumes at done; end of file stops it
    // short and gives false, with destination partly filled.
    while (done < size) {
        const ssize_t got = ::pread(descriptor, to + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    return done == size;
}

// The link's own name, not its target: another process opening it reaches its own executable.
std::string ownProgramPath() { return ownPath; }

}  // namespace platform
