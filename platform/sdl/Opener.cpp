// Addresses open with the desktop's opener, started directly with the address as its one
// argument; the child is reaped on a thread of its own so the caller never waits for it.
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>

#include <thread>

#include "platform/Desktop.h"
#include "platform/common/AddressCheck.h"

extern char** environ;

namespace platform {

bool openAddress(const char* address) {
    if (!addressAllowed(address)) return false;
    char program[] = "xdg-open";
    char* const argv[] = {program, const_cast<char*>(address), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
    try {
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::exception&) {
        // Without a thread the child stays a zombie until the program ends; it still opened.
    }
    return true;
}

}  // namespace platform
