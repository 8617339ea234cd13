// Raw terminal input over POSIX termios; arrow keys arrive as escape sequences.
#include "platform/Terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform {

static_assert(sizeof(termios) <= 64, "the saved settings must fit");
static_assert(sizeof(struct sigaction) <= 160, "the saved handlers must fit");

namespace {

constexpr int caughtSignals[3] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t interrupted = 0;

void onSignal(int) { interrupted = 1; }

int readByte(int timeoutMs) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, timeoutMs) <= 0) return -1;
    unsigned char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
}

}  // namespace

bool terminalIsInteractive() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

void setBinaryStandardOutput() {}  // POSIX streams never translate
void setBinaryStandardInput() {}

RawTerminal::RawTerminal() {
    termios settings{};
    if (::tcgetattr(STDIN_FILENO, &settings) != 0) return;
    std::memcpy(saved_, &settings, sizeof settings);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0;
    if (!active_) return;
    // No SA_RESTART, so that a signal wakes the wait in readKey; a second one ends the program.
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) {
        struct sigaction previous {};
        ::sigaction(caughtSignals[i], &action, &previous);
        std::memcpy(savedActions_[i], &previous, sizeof previous);
    }
}

RawTerminal::~RawTerminal() {
    if (!active_) return;
    termios settings{};
    std::memcpy(&settings, saved_, sizeof settings);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    for (int i = 0; i < 3; ++i) {
        struct sigaction previous {};
        std::memcpy(&previous, savedActions_[i], sizeof previous);
        ::sigaction(caughtSignals[i], &previous, nullptr);
    }
}

int RawTerminal::readKey(int timeoutMs) {
    if (interrupted) return TerminalInterrupt;
    const int first = readByte(timeoutMs);
    if (interrupted) return TerminalInterrupt;
    if (first < 0) return TerminalNoKey;
    if (first != 0x1B) return first;
    // A lone Escape, or a control sequence: ESC [ or ESC O, parameters, one final byte.
    const int second = readByte(20);
    if (second != '[' && second != 'O') return TerminalEscape;
    int final = readByte(20);
    for (int n = 0; final >= 0x20 && final < 0x40 && n < 16; ++n) final = readByte(20);
    switch (final) {
        case 'A': return TerminalUp;
        case 'B': return TerminalDown;
        case 'C': return TerminalRight;
        case 'D': return TerminalLeft;
        default: return TerminalNoKey;  // a key we have no use for, read whole
    }
}

void RawTerminal::showLine(const char* text) {
    winsize size{};
    const int columns = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    std::printf("\r%.*s\x1b[K", columns - 1, text);
    std::fflush(stdout);
}

}  // namespace platform
