// Losing the X server or the window. Xlib's own handlers print and call exit(1) on whatever
// thread noticed, while the other threads still draw and play; SDL installs no handler for a
// lost connection and its error handler passes every error on to Xlib's. Here a lost connection,
// or an error about our window (destroyed by another client), silences the audio and ends the
// process at once with status 0: nothing is left that could be shut down in order.
#include "platform/sdl/Video.h"

#include <X11/Xlib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::atomic<unsigned long> watchedWindow{0};
pid_t ownProcess = 0;
XErrorHandler xlibErrorHandler = nullptr;

// A box's forked child shares the handlers; it only ends itself, and with a failure so that
// the box reports no answer. exit() in a copy of a threaded process could wait on locks forever.
bool inForkedChild() { return getpid() != ownProcess; }

[[noreturn]] void endAfterLoss() {
    if (inForkedChild()) _exit(1);
    static std::atomic<bool> ending{false};
    // The first thread ends the process; any other that notices meanwhile waits for it.
    if (ending.exchange(true)) {
        for (;;) pause();
    }
    silenceAudio();
    _exit(0);
}

int onConnectionLost(Display*) { endAfterLoss(); }

// Descriptors below this are searched for the connection; SDL opens it early.
constexpr int highestDescriptor = 1024;
constexpr int firstTcpDisplayPort = 6000, lastTcpDisplayPort = 6099;

bool isDisplaySocket(int descriptor) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    if (peer.ss_family == AF_UNIX) {
        // A path or an abstract name (after a zero byte) of the form .../.X11-unix/XN.
        const auto* local = reinterpret_cast<const sockaddr_un*>(&peer);
        const char wanted[] = ".X11-unix/X";
        const std::size_t pathBytes = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
        for (std::size_t i = 0; i + sizeof wanted - 1 <= pathBytes; ++i)
            if (std::memcmp(local->sun_path + i, wanted, sizeof wanted - 1) == 0) return true;
        return false;
    }
    int port = 0;
    if (peer.ss_family == AF_INET) port = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6) port = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return port >= firstTcpDisplayPort && port <= lastTcpDisplayPort;
}

// True when a connection to an X server has been closed by the other side. Only system calls
// that are safe in a signal handler.
bool displayConnectionClosed() {
    for (int descriptor = 0; descriptor < highestDescriptor; ++descriptor) {
        if (!isDisplaySocket(descriptor)) continue;
        pollfd watch{descriptor, POLLIN | POLLRDHUP, 0};
        if (poll(&watch, 1, 0) == 1 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) return true;
    }
    return false;
}

// The GL driver reads some replies without Xlib; once the connection is gone it may follow a
// missing reply before Xlib has noticed. Such a fault is the same loss. Any other fault is left
// to the disposition there was before (a sanitizer's report, a core dump): when this handler
// returns, the instruction faults again and reaches it.
struct sigaction previousSegv, previousBus;

void onFault(int signal, siginfo_t*, void*) {
    if (displayConnectionClosed()) endAfterLoss();
    sigaction(signal, signal == SIGSEGV ? &previousSegv : &previousBus, nullptr);
}

int onProtocolError(Display* display, XErrorEvent* error) {
    const unsigned long window = watchedWindow.load();
    if (window != 0 && error->resourceid == window) endAfterLoss();
    if (inForkedChild()) _exit(1);
    return xlibErrorHandler != nullptr ? xlibErrorHandler(display, error) : 0;
}

}  // namespace

void guardDisplayConnection() {
    static std::once_flag once;
    std::call_once(once, [] {
        ownProcess = getpid();
        XSetIOErrorHandler(onConnectionLost);
        // Installed before SDL opens the display, so SDL's own handler (which puts the desktop's
        // display mode back) runs first and then calls this one in place of Xlib's.
        xlibErrorHandler = XSetErrorHandler(onProtocolError);
        struct sigaction fault {};
        fault.sa_sigaction = onFault;
        fault.sa_flags = SA_SIGINFO;
        sigemptyset(&fault.sa_mask);
        sigaction(SIGSEGV, &fault, &previousSegv);
        sigaction(SIGBUS, &fault, &previousBus);
        // A request written to a connection the server has closed raises SIGPIPE, which would
        // end the process before Xlib sees the loss; ignored, the write fails and Xlib reports it.
        signal(SIGPIPE, SIG_IGN);
    });
}

void watchWindowLoss(unsigned long window) { watchedWindow.store(window); }

void windowDestroyedByOthers(unsigned long window) {
    if (window != 0 && window == watchedWindow.load()) endAfterLoss();
}

}  // namespace platform
