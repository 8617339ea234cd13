// The program's own file by the module's file name; paths from the program are UTF-8.
#include "platform/OwnProgram.h"

#include <string>

#include "platform/win32/Win32.h"

namespace platform {
namespace {

std::wstring ownPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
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
        ok = ReadFile(file, to + done, wanted, &got, nullptr) != 0 && got > 0;
        done += got;
    }
    CloseHandle(file);
    return ok;
}

bool writeProgramFile(const char* path, const void* data, std::size_t size) {
    // A name that is not UTF-8 is taken in the system code page, as before wide paths.
    HANDLE file = INVALID_HANDLE_VALUE;
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (wide > 0) {
        std::wstring name(static_cast<std::size_t>(wide), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, name.data(), wide);
        file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    const auto* from = static_cast<const unsigned char*>(data);
    bool ok = true;
    for (std::size_t done = 0; ok && done < size;) {
        const DWORD wanted = size - done > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size - done);
        DWORD wrote = 0;
        ok = WriteFile(file, from + done, wanted, &wrote, nullptr) != 0 && wrote == wanted;
        done += wrote;
    }
    return CloseHandle(file) != 0 && ok;
}

}  // namespace platform
