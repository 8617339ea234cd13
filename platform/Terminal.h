// The text terminal of a command-line tool: raw key input, a status line redrawn in place, knowing
// whether there is one, and standard output for raw bytes.
#pragma once

namespace platform {

// True when both standard input and standard output are terminals.
bool terminalIsInteractive();

// Standard output passes the bytes written to it unchanged (no line-end translation), for raw
// data such as PCM.
void setBinaryStandardOutput();
// Standard input delivers the bytes as they are (no line-end translation, no end at Ctrl+Z).
void setBinaryStandardInput();

// Keys beyond the printable characters, which arrive as themselves. TerminalInterrupt stands
// for an interrupt, hang-up or termination signal, which asks the program to end.
enum TerminalKey {
    TerminalNoKey = 0,
    TerminalEscape = 0x1B,
    TerminalLeft = 0x100,
    TerminalRight,
    TerminalUp,
    TerminalDown,
    TerminalInterrupt,
};

// While one exists, standard input delivers keys one at a time without echo. It catches the
// signals that would end the program, so that the terminal's settings are always put back.
class RawTerminal {
public:
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // The next key, waiting at most timeoutMs; TerminalNoKey when none came.
    int readKey(int timeoutMs);

    // Draws a line of printable ASCII over the one the cursor is on, wiping what a longer one
    // left there. It is cut short of the terminal's width: reaching the last column would wrap
    // (or scroll) on some terminals.
    void showLine(const char* text);

private:
    bool active_ = false;
    unsigned char saved_[64] = {};             // the terminal settings to put back
    unsigned char savedActions_[3][160] = {};  // the signal handlers to put back
};

}  // namespace platform
