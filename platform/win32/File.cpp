// Read-only file access over CreateFileW, so that names in any script open; other readers may
// open the file at the same time.
#include "platform/File.h"

#include "platform/win32/Utf8.h"
#include "platform/win32/Win32.h"

namespace platform {

class File {
public:
    HANDLE handle;
};

File* openFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open, which is what we want.
    const HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    // A console, a pipe or a device may open too, and reading it could wait for ever.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return nullptr;
    }
    return new File{handle};
}

OpenFailure whyNotOpened(const char* path) {
    if (path == nullptr || path[0] == '\0') return OpenFailure::Missing;
    const std::wstring wide = widen(path);
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
        CloseHandle(handle);
        return disk ? OpenFailure::None : OpenFailure::NotRegularFile;
    }
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return OpenFailure::Missing;
        case ERROR_ACCESS_DENIED: {
            // A directory refuses a plain open with this error too.
            const DWORD attributes = GetFileAttributesW(wide.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return OpenFailure::Directory;
            return OpenFailure::PermissionDenied;
        }
        case ERROR_CANT_RESOLVE_FILENAME: return OpenFailure::LinkLoop;
        default: return OpenFailure::Other;
    }
}

std::int64_t readFile(File* file, void* destination, std::size_t n) {
    // ReadFile counts in 32 bits; a short read is allowed by the contract.
    const DWORD wanted = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
    DWORD got = 0;
    if (!ReadFile(file->handle, destination, wanted, &got, nullptr)) return -1;
    return got;
}

bool seekFile(File* file, std::int64_t offsetFromStart) {
    if (offsetFromStart < 0) return false;
    LARGE_INTEGER offset{};
    offset.QuadPart = offsetFromStart;
    return SetFilePointerEx(file->handle, offset, nullptr, FILE_BEGIN) != 0;
}

void closeFile(File* file) {
    if (file == nullptr) return;
    CloseHandle(file->handle);
    delete file;
}

std::FILE* openStream(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return _wfopen(widen(path).c_str(), widen(mode).c_str());
}

}  // namespace platform
