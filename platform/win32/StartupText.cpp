// Start-up texts on Windows: the streams where the program has them, else a box.
#include "platform/StartupText.h"

#include <cstring>

#include "platform/MessageBox.h"
#include "platform/win32/Win32.h"

namespace platform {

namespace {

// A GUI program started from Explorer or a console has no streams; redirected, or under a
// shell that hands them on, it has.
bool writeToStream(DWORD which, const char* text) {
    const HANDLE stream = GetStdHandle(which);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE || GetFileType(stream) == FILE_TYPE_UNKNOWN) return false;
    DWORD written = 0;
    return WriteFile(stream, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr) != 0;
}

}  // namespace

void reportStartupText(const char* text, StartupText kind, const char* caption) {
    const bool error = kind == StartupText::Error;
    const bool written = writeToStream(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, text);
    if (!written || error) messageBox(nullptr, text, caption, error ? BoxStyle::Error : BoxStyle::Information);
}

}  // namespace platform
