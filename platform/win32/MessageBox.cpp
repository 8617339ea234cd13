// Message boxes over MessageBoxA.
#include "platform/MessageBox.h"

#include "platform/win32/Win32.h"

namespace platform {

bool messageBox(Window* owner, const char* text, const char* caption, BoxStyle style) {
    static constexpr UINT flags[] = {MB_YESNO | MB_ICONQUESTION, MB_OK | MB_ICONWARNING, MB_OK | MB_ICONERROR};
    const HWND ownerWindow = owner != nullptr ? owner->hwnd : nullptr;
    return MessageBoxA(ownerWindow, text, caption, flags[static_cast<int>(style)]) == IDYES;
}

}  // namespace platform
