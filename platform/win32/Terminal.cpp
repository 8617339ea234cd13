// Raw key input from the console; a redirected input is read as plain bytes.
#include "platform/Terminal.h"

#include "platform/win32/Win32.h"

#include <io.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace platform {

static_assert(sizeof(DWORD) <= 64, "the saved settings must fit");

namespace {

std::atomic<bool> interrupted{false};

// Ctrl+C, Ctrl+Break and closing the console ask the program to end; the next readKey says so.
BOOL WINAPI onControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    interrupted = true;
    return TRUE;
}

}  // namespace

bool terminalIsInteractive() { return _isatty(_fileno(stdin)) != 0 && _isatty(_fileno(stdout)) != 0; }

RawTerminal::RawTerminal() {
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

}  // namespace platform
