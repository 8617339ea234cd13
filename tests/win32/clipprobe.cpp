// Reads the clipboard as a Windows program pastes it: CF_UNICODETEXT, written to standard output
// as UTF-8. Exit 1 when the clipboard holds no text.
#include <windows.h>

#include <string>

int main() {
    if (!OpenClipboard(nullptr)) return 1;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* wide = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (wide == nullptr) {
        CloseClipboard();
        return 1;
    }
    const int length = static_cast<int>(wcslen(wide));
    std::string utf8(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    GlobalUnlock(data);
    CloseClipboard();
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    return 0;
}
