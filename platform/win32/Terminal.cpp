// Raw key input from the console; a redirected input is read as plain bytes.
#include "platform/Terminal.h"

#include "platform/win32/Win32.h"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace platform {

static_assert(sizeof(DWORD) <= 64, "the saved settings must fit");

namespace {

std::atomic<bool> interrupted{false};

// The console output's mode before RawTerminal asked it for escape sequences (one RawTerminal
// at a time), and whether they work.
DWORD savedOutputMode = 0;
bool outputModeSaved = false;
bool escapesWork = false;

// Whether the console acts on ESC [ K (erase to the end of the line). Some consoles take the
// virtual-terminal flag without acting on it and show the sequence as text: that moves the
// cursor, and the three characters are wiped again.
bool escapesErase(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO before{}, after{};
    std::fflush(stdout);
    if (GetConsoleScreenBufferInfo(output, &before) == 0) return false;
    DWORD written = 0;
    if (WriteConsoleA(output, "\x1b[K", 3, &written, nullptr) == 0) return false;
    if (GetConsoleScreenBufferInfo(output, &after) == 0) return false;
    if (after.dwCursorPosition.X == before.dwCursorPosition.X && after.dwCursorPosition.Y == before.dwCursorPosition.Y)
        return true;
    SetConsoleCursorPosition(output, before.dwCursorPosition);
    WriteConsoleA(output, "   ", 3, &written, nullptr);
    SetConsoleCursorPosition(output, before.dwCursorPosition);
    return false;
}

// Ctrl+C, Ctrl+Break and closing the console ask the program to end; the next readKey says so.
BOOL WINAPI onControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    interrupted = true;
    return TRUE;
}

}  // namespace

bool terminalIsInteractive() { return _isatty(_fileno(stdin)) != 0 && _isatty(_fileno(stdout)) != 0; }

void setBinaryStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

void setBinaryStandardInput() { _setmode(_fileno(stdin), _O_BINARY); }

RawTerminal::RawTerminal() {
    // Consoles that know escape sequences act on them only when asked; older ones refuse the
    // flag, and showLine wipes with blanks there.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    outputModeSaved = output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &savedOutputMode) != 0;
    escapesWork = outputModeSaved &&
                  SetConsoleMode(output, savedOutputMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 &&
                  escapesErase(output);

    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || GetConsoleMode(input, &mode) == 0) return;
    std::memcpy(saved_, &mode, sizeof mode);
    active_ = SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) != 0;
    if (!active_) return;
    interrupted = false;
    SetConsoleCtrlHandler(onControl, TRUE);
}

RawTerminal::~RawTerminal() {
    if (outputModeSaved) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), savedOutputMode);
    outputModeSaved = false;
    if (!active_) return;
    DWORD mode = 0;
    std::memcpy(&mode, saved_, sizeof mode);
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), mode);
    SetConsoleCtrlHandler(onControl, FALSE);
}

namespace {

struct KeyPair {
    WORD virtualKey;
    int key;
};
constexpr KeyPair namedKeys[] = {
    {VK_ESCAPE, TerminalEscape}, {VK_LEFT, TerminalLeft}, {VK_RIGHT, TerminalRight},
    {VK_UP, TerminalUp},         {VK_DOWN, TerminalDown},
};

// One key press from the console's input records; TerminalNoKey for anything else read.
int keyFromRecord(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return TerminalNoKey;
    for (const KeyPair& pair : namedKeys)
        if (record.Event.KeyEvent.wVirtualKeyCode == pair.virtualKey) return pair.key;
    return static_cast<unsigned char>(record.Event.KeyEvent.uChar.AsciiChar);
}

}  // namespace

int RawTerminal::readKey(int timeoutMs) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE || input == nullptr) return TerminalNoKey;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (interrupted) return TerminalInterrupt;
        const ULONGLONG now = GetTickCount64();
        const DWORD wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        if (!active_) {
            // A pipe or a file: bytes as they come, waiting by polling the pipe.
            DWORD available = 0;
            if (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) == 0 || available > 0) {
                unsigned char byte = 0;
                DWORD got = 0;
                return ReadFile(input, &byte, 1, &got, nullptr) && got == 1 ? int{byte} : int{TerminalNoKey};
            }
            if (wait == 0) return TerminalNoKey;
            Sleep(wait < 10 ? wait : 10);
            continue;
        }
        // In slices, so that an interrupt (handled on a thread of its own) ends the wait soon.
        if (WaitForSingleObject(input, wait < 50 ? wait : 50) != WAIT_OBJECT_0) {
            if (wait <= 50) return interrupted ? int{TerminalInterrupt} : int{TerminalNoKey};
            continue;
        }
        INPUT_RECORD record{};
        DWORD got = 0;
        if (ReadConsoleInputA(input, &record, 1, &got) == 0 || got != 1) return TerminalNoKey;
        const int key = keyFromRecord(record);
        if (key != TerminalNoKey) return key;
        if (wait == 0) return TerminalNoKey;
    }
}

void RawTerminal::showLine(const char* text) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // The buffer's width, not the window's: the line wraps at the buffer's edge.
    const int columns = GetConsoleScreenBufferInfo(output, &info) != 0 && info.dwSize.X > 0 ? info.dwSize.X : 80;
    const int length = static_cast<int>(std::strlen(text));
    const int shown = length < columns - 1 ? length : columns - 1;
    if (escapesWork)
        std::printf("\r%.*s\x1b[K", shown, text);
    else
        std::printf("\r%.*s%*s", shown, text, columns - 1 - shown, "");
    std::fflush(stdout);
}

}  // namespace platform
