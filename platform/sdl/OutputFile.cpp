// Whole-file output over POSIX: a temporary made with O_EXCL beside the target, fsync, rename,
// then fsync of the folder so that the new name survives a crash too.
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

namespace platform {

class OutputFile {
public:
    std::FILE* stream = nullptr;
    std::string temporary;
    std::string target;
};

namespace {

// Long names are cut in the temporary's name, which must stay within a name's 255 bytes.
constexpr std::size_t keptNameBytes = 180;
constexpr int attempts = 100;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link is written through: the file it names is replaced (or made, when the link
// dangles) and the link stays.
std::string targetOf(const std::string& path, int depth = 0) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string target = resolved;
        std::free(resolved);
        return target;
    }
    char named[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), named, sizeof named - 1);
    if (length <= 0 || depth > 8) return path;
    const std::string next(named, static_cast<std::size_t>(length));
    return targetOf(next[0] == '/' ? next : folderOf(path) + "/" + next, depth + 1);
}

void syncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);  // some file systems refuse it; the rename itself is done
    ::close(descriptor);
}

}  // namespace

OutputCheck checkOutput(const char* path, const char* const* inputs, std::size_t inputCount) {
    OutputCheck check;
    struct stat out {};
    if (::stat(path, &out) != 0) {
        // Not there yet, or a link to where nothing is yet; anything else there (a loop of
        // links, a name in a folder we may not search) is no file to replace.
        struct stat name {};
        if (errno != ENOENT && ::lstat(path, &name) == 0) check.refusal = OutputRefusal::NotRegularFile;
        return check;
    }
    if (S_ISDIR(out.st_mode)) {
        check.refusal = OutputRefusal::Directory;
        return check;
    }
    if (!S_ISREG(out.st_mode)) {
        check.refusal = OutputRefusal::NotRegularFile;
        return check;
    }
    for (std::size_t i = 0; i < inputCount; ++i) {
        struct stat in {};
        if (inputs[i] == nullptr || inputs[i][0] == '\0' || ::stat(inputs[i], &in) != 0) continue;
        if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
            check.refusal = OutputRefusal::SameAsInput;
            check.input = i;
            return check;
        }
    }
    return check;
}

OutputFile* beginOutput(const char* path, bool program) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    const std::string target = targetOf(path);
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    // What is there must be a regular file we may write, as an in-place write would need.
    if (replacing && (!S_ISREG(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)) return nullptr;

    const std::string stem = folderOf(target) + "/." + nameOf(target).substr(0, keptNameBytes) + ".";
    std::random_device seed;
    std::mt19937 random(seed());
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string temporary = stem;
        for (int i = 0; i < 6; ++i) temporary += letters[random() % (sizeof letters - 1)];
        temporary += ".tmp";
        // The file-creation mask applies to a new file's mode here, as for a compiler's output.
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, program ? 0777 : 0666);
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) return nullptr;
        if (replacing) {
            // The replaced file keeps its permissions and, where we may, its owner.
            ::fchmod(descriptor, existing.st_mode & 0777);
            // Only root may give a file away; an ordinary user's file is its own already.
            [[maybe_unused]] const int owned = ::fchown(descriptor, existing.st_uid, existing.st_gid);
        }
        std::FILE* stream = ::fdopen(descriptor, "wb");
        if (stream == nullptr) {
            ::close(descriptor);
            ::unlink(temporary.c_str());
            return nullptr;
        }
        return new OutputFile{stream, std::move(temporary), target};
    }
    return nullptr;
}

std::FILE* outputStream(OutputFile* output) { return output->stream; }

bool finishOutput(OutputFile* output) {
    bool ok = std::fflush(output->stream) == 0 && std::ferror(output->stream) == 0;
    ok = ::fsync(::fileno(output->stream)) == 0 && ok;
    ok = std::fclose(output->stream) == 0 && ok;
    output->stream = nullptr;
    ok = ok && ::rename(output->temporary.c_str(), output->target.c_str()) == 0;
    if (ok)
        syncFolder(folderOf(output->target));
    else
        ::unlink(output->temporary.c_str());
    delete output;
    return ok;
}

void abandonOutput(OutputFile* output) {
    if (output == nullptr) return;
    if (output->stream != nullptr) std::fclose(output->stream);
    ::unlink(output->temporary.c_str());
    delete output;
}

}  // namespace platform
