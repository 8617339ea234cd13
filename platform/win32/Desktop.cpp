// The clipboard as CF_UNICODETEXT, the pointer's shape, and addresses opened by the shell's
// association for their scheme.
#include "platform/Desktop.h"

#include "platform/win32/Win32.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "platform/common/AddressCheck.h"
#include "platform/win32/Utf8.h"

namespace platform {

const char* const lineEnd = "\r\n";

bool setClipboardText(Window* window, const char* utf8) {
    if (window == nullptr || utf8 == nullptr) return false;
    const std::wstring text = widen(utf8);
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr) return false;
    void* at = GlobalLock(block);
    if (at == nullptr) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(at, text.c_str(), bytes);
    GlobalUnlock(block);
    if (!OpenClipboard(window->hwnd)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    // Once set, the block is the system's.
    const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!set) GlobalFree(block);
    CloseClipboard();
    return set;
}

void setHandPointer(Window* window, bool hand) {
    if (window == nullptr) return;
    window->hand = hand;
    // The shape changes at once when the pointer is over the client area; else at its next move.
    POINT at;
    RECT client;
    if (!GetCursorPos(&at) || WindowFromPoint(at) != window->hwnd) return;
    ScreenToClient(window->hwnd, &at);
    GetClientRect(window->hwnd, &client);
    if (PtInRect(&client, at))
        SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(hand ? 32649 : 32512)));  // IDC_HAND, IDC_ARROW
}

bool openAddress(const char* address) {
    if (!addressAllowed(address)) return false;
    // Shell extensions that handle the scheme may need COM on this thread.
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    (void)com;
    const std::wstring wide = widen(address);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform
