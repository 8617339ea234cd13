// Losing the X server or the window. Xlib's own handlers print and call exit(1) on whatever
// thread noticed, while the other threads still draw and play; SDL installs no handler for a
// lost connection and its error handler passes every error on to Xlib's. Here a lost connection,
// or an error about our window (destroyed by another client), silences the audio and ends the
// process with status 0: nothing is left that could be shut down in order.
//
// Four ways notice it, since no one of them sees every loss:
// - a watch thread blocked in poll() for the connection's hang-up, which reads nothing: the
//   event pump and the GL driver's set-up have been seen waiting inside libxcb for replies long
//   after the server had gone, neither of them reading;
// - Xlib's I/O error handler, for the thread that reads the end of the connection itself;
// - a hook on every protocol error of the window's connection, called before any error handler:
//   SDL swaps in a handler of its own around its GL calls that ignores the errors, and then reads
//   window attributes that never came;
// - the window's DestroyNotify, seen by the event watch (Window.cpp).
#include "platform/sdl/Video.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // XESetWireToError; it defines min and max as macros
#undef min
#undef max
#include <X11/Xproto.h>
#include <fcntl.h>
#include <link.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<unsigned long> watchedWindow{0};
pid_t ownProcess = 0;
XErrorHandler xlibErrorHandler = nullptr;

// A box's forked child shares the handlers; it only ends itself, and with a failure so that
// the box reports no answer. exit() in a copy of a threaded process could wait on locks forever.
bool inForkedChild() { return getpid() != ownProcess; }

enum Ending { NotEnding, EndingForLoss, EndingForFault };
std::atomic<int> ending{NotEnding};

// Between noticing a loss and ending: a memory fault reported on another thread meanwhile
// (below) is left to end the process as the fault it is, not as a clean exit.
constexpr long faultGraceNanoseconds = 100'000'000;

[[noreturn]] void endAfterLoss() {
    if (inForkedChild()) _exit(1);
    int expected = NotEnding;
    // The first thread ends the process; any other that notices meanwhile waits for it.
    if (!ending.compare_exchange_strong(expected, EndingForLoss)) {
        for (;;) pause();
    }
    silenceAudio();
    timespec rest{0, faultGraceNanoseconds};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
    if (ending.load() == EndingForFault) {
        for (;;) pause();
    }
    _exit(0);
}

int onConnectionLost(Display*) { endAfterLoss(); }

// --- the connection's socket ---------------------------------------------------------------

// Descriptors below this are searched for the connection; SDL opens it early.
constexpr int highestDescriptor = 1024;
constexpr int firstTcpDisplayPort = 6000, lastTcpDisplayPort = 6099;

// Only system calls that are safe in a signal handler.
bool isDisplaySocket(int descriptor) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    if (peer.ss_family == AF_UNIX) {
        // A path or an abstract name (after a zero byte) of the form .../.X11-unix/XN.
        const auto* local = reinterpret_cast<const sockaddr_un*>(&peer);
        const char wanted[] = ".X11-unix/X";
        const std::size_t pathBytes =
            length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
        for (std::size_t i = 0; i + sizeof wanted - 1 <= pathBytes; ++i)
            if (std::memcmp(local->sun_path + i, wanted, sizeof wanted - 1) == 0) return true;
        return false;
    }
    int port = 0;
    if (peer.ss_family == AF_INET) port = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6) port = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return port >= firstTcpDisplayPort && port <= lastTcpDisplayPort;
}

// The other side has closed it: the server is gone. poll() reports this without reading.
constexpr short hangUp = POLLHUP | POLLRDHUP | POLLERR;

// True when a connection to an X server has been closed by the other side.
bool displayConnectionClosed() {
    for (int descriptor = 0; descriptor < highestDescriptor; ++descriptor) {
        if (!isDisplaySocket(descriptor)) continue;
        pollfd watch{descriptor, POLLRDHUP, 0};
        if (poll(&watch, 1, 0) == 1 && (watch.revents & hangUp) != 0) return true;
    }
    return false;
}

// The watch thread of the connection SDL's video has open; started and stopped with it, so
// that it never watches a descriptor Xlib has closed (and the system may have reused).
class ConnectionWatch {
public:
    void start() {
        stop();
        int connection = -1;
        for (int descriptor = 0; descriptor < highestDescriptor && connection < 0; ++descriptor)
            if (isDisplaySocket(descriptor)) connection = descriptor;
        if (connection < 0 || pipe2(wake_, O_CLOEXEC) != 0) return;
        const int wakeEnd = wake_[0];
        try {
            thread_ = std::thread([connection, wakeEnd] { watch(connection, wakeEnd); });
        } catch (const std::system_error&) {
            // The other three ways still notice most losses.
            close(wake_[0]);
            close(wake_[1]);
        }
    }

    void stop() {
        if (!thread_.joinable()) return;
        const char stopNow = 0;
        while (write(wake_[1], &stopNow, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
        close(wake_[0]);
        close(wake_[1]);
    }

private:
    static void watch(int connection, int wakeEnd) {
        pollfd watched[2] = {{connection, POLLRDHUP, 0}, {wakeEnd, POLLIN, 0}};
        for (;;) {
            if (poll(watched, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (watched[1].revents != 0) return;
            if ((watched[0].revents & hangUp) != 0) endAfterLoss();
            if ((watched[0].revents & POLLNVAL) != 0) return;
        }
    }

    std::thread thread_;
    int wake_[2] = {-1, -1};
};

ConnectionWatch& connectionWatch() {
    static ConnectionWatch& watch = *new ConnectionWatch;
    return watch;
}

// --- protocol errors -------------------------------------------------------------------------

// An error names our window as the resource that does not exist: a core one for a request on
// the window, or one of an extension's (the GL extension's bad drawable).
bool aboutLostWindow(const XErrorEvent* error) {
    const unsigned long window = watchedWindow.load();
    const bool missingResource = error->error_code == BadWindow || error->error_code == BadDrawable ||
                                 error->error_code >= FirstExtensionError;
    return window != 0 && missingResource && error->resourceid == window;
}

// Xlib's wire-to-error converters, one per error code, run for every error before the error
// handler (whichever is installed at the time). Ours passes each on to the one it replaced.
constexpr int errorCodes = 256;
using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);
WireToError replacedConverters[errorCodes];

Bool onWireError(Display* display, XErrorEvent* error, xError* wire) {
    if (aboutLostWindow(error)) endAfterLoss();
    const WireToError replaced = replacedConverters[error->error_code];
    return replaced != nullptr ? replaced(display, error, wire) : True;
}

void hookErrors(Display* display) {
    for (int code = 1; code < errorCodes; ++code) {
        const WireToError replaced = XESetWireToError(display, code, onWireError);
        // Already ours on this connection: what it replaced stays.
        if (replaced != onWireError) replacedConverters[code] = replaced;
    }
}

int onProtocolError(Display* display, XErrorEvent* error) {
    if (aboutLostWindow(error)) endAfterLoss();
    if (inForkedChild()) _exit(1);
    return xlibErrorHandler != nullptr ? xlibErrorHandler(display, error) : 0;
}

// --- memory faults ---------------------------------------------------------------------------

// The GL driver reads some replies without Xlib; once the connection is gone it follows the
// missing (null) reply before anything else has noticed: measured in window creation, inside
// the driver's visual search. Such a fault is the loss. Every other fault keeps the disposition
// there was before (a sanitizer's report, a core dump): a fault in the program's own code, at an
// address beyond the first pages, one sent by another process, or one while the connection is
// still open.
struct sigaction previousSegv, previousBus;

// Reading through a null reply faults within its first fields.
constexpr std::uintptr_t nullReplyReach = 64 * 1024;

// The program's own machine code (its executable, not the libraries it loads).
std::uintptr_t ownCodeStart = 0, ownCodeEnd = 0;

int findOwnCode(dl_phdr_info* info, std::size_t, void*) {
    // The first object listed is the executable.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr, end = start + segment.p_memsz;
        if (ownCodeStart == 0 || start < ownCodeStart) ownCodeStart = start;
        if (end > ownCodeEnd) ownCodeEnd = end;
    }
    return 1;
}

std::uintptr_t faultingInstruction(void* context) {
    const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(machine->gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(machine->gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(machine->pc);
#else
    (void)machine;
    return ownCodeStart;  // unknown here: counted as the program's own, so never excused
#endif
}

bool faultIsTheLoss(const siginfo_t* info, void* context) {
    if (info->si_code <= 0) return false;  // kill(), raise() and the like: no fault of the driver
    if (reinterpret_cast<std::uintptr_t>(info->si_addr) >= nullReplyReach) return false;
    const std::uintptr_t at = faultingInstruction(context);
    if (at >= ownCodeStart && at < ownCodeEnd) return false;
    return displayConnectionClosed();
}

void onFault(int signal, siginfo_t* info, void* context) {
    if (!inForkedChild() && faultIsTheLoss(info, context)) endAfterLoss();
    // A loss noticed meanwhile must not end the process as a clean exit.
    ending.store(EndingForFault);
    sigaction(signal, signal == SIGSEGV ? &previousSegv : &previousBus, nullptr);
    // A fault of the processor comes again when the instruction is retried, now to the old
    // disposition; a signal sent by a process has to be raised again.
    if (info->si_code <= 0) raise(signal);
}

}  // namespace

void guardDisplayConnection() {
    static std::once_flag once;
    std::call_once(once, [] {
        ownProcess = getpid();
        dl_iterate_phdr(findOwnCode, nullptr);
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

void watchDisplayConnection() { connectionWatch().start(); }

void stopWatchingDisplayConnection() { connectionWatch().stop(); }

void watchWindowLoss(SDL_Window* window) {
    watchedWindow.store(0);
    if (window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    hookErrors(info.info.x11.display);
    watchedWindow.store(static_cast<unsigned long>(info.info.x11.window));
}

void windowDestroyedByOthers(unsigned long window) {
    if (window != 0 && window == watchedWindow.load()) endAfterLoss();
}

}  // namespace platform
