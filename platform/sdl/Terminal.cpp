// Raw terminal input over POSIX termios; arrow keys arrive as escape sequences.
#include "platform/Terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace platform {

static_assert(sizeof(termios) <= 64, "the saved settings must fit");

bool terminalIsInteractive() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

RawTerminal::RawTerminal() {
    termios settings{};
    if (::tcgetattr(STDIN_FILENO, &settings) != 0) return;
    std::memcpy(saved_, &settings, sizeof settings);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0;
}

RawTerminal::~RawTerminal() {
    if (!active_) return;
    termios settings{};
    std::memcpy(&settings, saved_, sizeof settings);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

namespace {

int readByte(int timeoutMs) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, timeoutMs) <= 0) return -1;
    unsigned char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
}

}  // namespace

int RawTerminal::readKey(int timeoutMs) {
    const int first = readByte(timeoutMs);
    if (first < 0) return TerminalNoKey;
    if (first != 0x1B) return first;
    // A lone Escape, or the start of ESC [ A..D.
    const int second = readByte(20);
    if (second != '[' && second != 'O') return TerminalEscape;
    switch (readByte(20)) {
        case 'A': return TerminalUp;
        case 'B': return TerminalDown;
        case 'C': return TerminalRight;
        case 'D': return TerminalLeft;
        default: return TerminalNoKey;
    }
}

}  // namespace platform
