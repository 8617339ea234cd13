// What the desktop does for the reader beside the window: the clipboard, the pointer's shape and
// opening addresses. Main thread.
#pragma once

namespace platform {

class Window;

// How lines end in text handed to other programs.
extern const char* const lineEnd;

// Puts UTF-8 text on the system clipboard. False when the system refused it.
bool setClipboardText(Window* window, const char* utf8);

// The pointer over the window's client area: a hand, or the usual arrow.
void setHandPointer(Window* window, bool hand);

// Opens an http, https or mailto address with the desktop's opener, the address as one
// argument and never through a shell. Anything else, or a character outside what an address
// may hold unescaped, is refused with false.
bool openAddress(const char* address);

}  // namespace platform
