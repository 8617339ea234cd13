// Whole-file output over Win32: a temporary made with CREATE_NEW beside the target, flushed to
// the disk, then moved over the target with MoveFileExW, which replaces it in one step.
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <io.h>

#include <random>
#include <string>

#include "platform/win32/Utf8.h"
#include "platform/win32/Win32.h"

namespace platform {

// Writes a file so that its target changes only when the whole content is ready. checkOutput can
// first tell whether a path is a directory, no disk file or one of the inputs. beginOutput then
// creates the temporary and returns an OutputFile holding the open stream and both paths, and the
// caller writes through outputStream. Either finishOutput or abandonOutput ends the work; both
// delete the object, so just one of them may be called, once.
class OutputFile {
public:
    std::FILE* stream = nullptr;
    std::wstring temporary;
    std::wstring target;
};

namespace {

// The temporary's name takes at most 1 + 120 + 1 + 6 + 4 = 132 characters.
constexpr std::size_t keptNameChars = 120;  // within a name's 255 characters
constexpr int attempts = 100;

// A handle that reads nothing: enough to ask what a name is without disturbing it.
HANDLE openForQuery(const std::wstring& path) {
    // Zero access and full sharing keep the query from clashing with other users of the file;
    // without FILE_FLAG_BACKUP_SEMANTICS a directory would not open.
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The defaults are also the answer for a path that does not open: not known, so equal to no other
// file.
struct Identity {
    bool known = false;
    bool disk = false;
    bool directory = false;
    BY_HANDLE_FILE_INFORMATION information{};
};

Identity identify(const std::wstring& path) {
    Identity identity;
    const HANDLE handle = openForQuery(path);
    if (handle == INVALID_HANDLE_VALUE) return identity;
    identity.disk = GetFileType(handle) == FILE_TYPE_DISK;
    identity.known = GetFileInformationByHandle(handle, &identity.information) != 0;
    identity.directory = identity.known && (identity.information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(handle);
    return identity;
}

bool sameFile(const Identity& a, const Identity& b) {
    // Volume serial and file index name the file itself, so two spellings of a path or two hard
    // links compare equal.
    return a.known && b.known && a.information.dwVolumeSerialNumber == b.information.dwVolumeSerialNumber &&
           a.information.nFileIndexHigh == b.information.nFileIndexHigh &&
           a.information.nFileIndexLow == b.information.nFileIndexLow;
}

std::size_t lastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

}  // namespace

OutputCheck checkOutput(const char* path, const char* const* inputs, std::size_t inputCount) {
    OutputCheck check;
    const std::wstring wide = widen(path);
    const HANDLE handle = openForQuery(wide);
    if (handle == INVALID_HANDLE_VALUE) return check;  // not there yet
    CloseHandle(handle);
    const Identity out = identify(wide);
    if (out.directory) {
        check.refusal = OutputRefusal::Directory;
        return check;
    }
    if (!out.disk) {
        // A console, a pipe or a device such as NUL.
        check.refusal = OutputRefusal::NotRegularFile;
        return check;
    }
    for (std::size_t i = 0; i < inputCount; ++i) {
        // Blank inputs are passed over, but `i` still counts them, so check.input indexes the
        // caller's own array.
        if (inputs[i] == nullptr || inputs[i][0] == '\0') continue;
        if (sameFile(out, identify(widen(inputs[i])))) {
            check.refusal = OutputRefusal::SameAsInput;
            check.input = i;
            return check;
        }
    }
    return check;
}

OutputFile* beginOutput(const char* path, bool) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    std::wstring target = widen(path);
    const std::size_t separator = lastSeparator(target);
    // The folder keeps its separator, and the temporary lands in the target's folder, so the final
    // move stays a rename within it.
    const std::wstring folder = separator == std::wstring::npos ? L"" : target.substr(0, separator + 1);
    const std::wstring name = separator == std::wstring::npos ? target : target.substr(separator + 1);
    std::random_device seed;
    std::mt19937 random(seed());
    static constexpr wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::wstring temporary = folder + L"." + name.substr(0, keptNameChars) + L".";
        // The - 1 leaves out the literal's terminating null, so the index runs from 0 to 35.
        for (int i = 0; i < 6; ++i) temporary += letters[random() % (sizeof letters / sizeof letters[0] - 1)];
        temporary += L".tmp";
        const HANDLE handle =
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another draw; other errors end the search at once.
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
        std::FILE* stream = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
        // Each successful step hands the handle on, first to the descriptor, then to the stream,
        // so only the last owner is closed here.
        if (stream == nullptr) {
            if (descriptor >= 0)
                _close(descriptor);
            else
                CloseHandle(handle);
            DeleteFileW(temporary.c_str());
            return nullptr;
        }
        return new OutputFile{stream, std::move(temporary), std::move(target)};
    }
    return nullptr;
}

std::FILE* outputStream(OutputFile* output) { return output->stream; }

bool finishOutput(OutputFile* output) {
    bool ok = std::fflush(output->stream) == 0 && std::ferror(output->stream) == 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(output->stream)));
    // The runtime's buffer went out in fflush, so this flush covers all of it. The call stands
    // before `&& ok`, as fclose does below, so that both run even after a failure.
    ok = FlushFileBuffers(handle) != 0 && ok;
    ok = std::fclose(output->stream) == 0 && ok;
    output->stream = nullptr;
    // The move comes after fclose because the temporary was opened with no sharing and could not
    // be renamed while open.
    ok = ok && MoveFileExW(output->temporary.c_str(), output->target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileW(output->temporary.c_str());
    delete output;
    return ok;
}

void abandonOutput(OutputFile* output) {
    if (output == nullptr) return;
    if (output->stream != nullptr) std::fclose(output->stream);
    DeleteFileW(output->temporary.c_str());
    delete output;
}

}  // namespace platform
