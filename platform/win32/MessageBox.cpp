// Message boxes over MessageBoxW, so that texts in any script show.
#include "platform/MessageBox.h"

#include "platform/win32/Utf8.h"
#include "platform/win32/Win32.h"

namespace platform {

bool messageBox(Window* owner, const char* text, const char* caption, BoxStyle style) {
    static constexpr UINT flags[] = {MB_YESNO | MB_ICONQUESTION, MB_OK | MB_ICONWARNING, MB_OK | MB_ICONERROR,
                                     MB_OK | MB_ICONINFORMATION};
    const HWND ownerWindow = owner != nullptr ? owner->hwnd : nullptr;
    return MessageBoxW(ownerWindow, widen(text).c_str(), widen(caption).c_str(), flags[static_cast<int>(style)]) ==
           IDYES;
}

}  // namespace platform
