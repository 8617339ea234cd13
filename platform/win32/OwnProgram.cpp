// The program's own file by the module's file name; paths from the program are UTF-8.
#include "platform/OwnProgram.h"

#include <string>

#include "platform/win32/Utf8.h"
#include "platform/win32/Win32.h"

namespace platform {
namespace {

// Finds the running executable's path and reads its size or a range of its bytes. Each call looks
// the path up and opens the file anew, so the calls share no state and need no order.
std::wstring ownPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path that does not fit returns the full buffer size, so only a smaller length is
        // complete: 260 in a buffer of 260 means cut short, and the next try has 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
}

HANDLE openOwnProgram() {
    const std::wstring path = ownPath();
    if (path.empty()) return INVALID_HANDLE_VALUE;
    // FILE_SHARE_DELETE lets the file be renamed or deleted while this handle is open.
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::int64_t ownProgramSize() {
    const HANDLE file = openOwnProgram();
    if (file == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER size{};
    const bool known = GetFileSizeEx(file, &size) != 0;
    CloseHandle(file);
    return known ? size.QuadPart : -1;
}

// True only if all `size` bytes were read; after false the destination may be partly filled.
bool readOwnProgram(std::int64_t offset, void* destination, std::size_t size) {
    const HANDLE file = openOwnProgram();
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    bool ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
    auto* to = static_cast<unsigned char*>(destination);
    for (std::size_t done = 0; ok && done < size;) {
        const DWORD wanted = size - done > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size - done);
        DWORD got = 0;
        // ReadFile succeeds with zero bytes at the end of the file, so without `got > 0` a range
        // past the end would loop for ever.
        ok = ReadFile(file, to + done, wanted, &got, nullptr) != 0 && got > 0;
        done += got;
    }
    CloseHandle(file);
    return ok;
}

std::string ownProgramPath() { return narrow(ownPath()); }

}  // namespace platform
