/*
 * Puts the caller's bytes in one file whose path stays the same for the whole process. The first
 * call makes the folder and registers its removal; later calls only replace the contents. Failing
 * to make the folder or write the file aborts.
 */
#include "tests/fuzz/ScratchFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fuzzing {
namespace {

std::filesystem::path folder;

void removeFolder() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

const std::string& path() {
    static const std::string made = [] {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "zarvik-fuzz.XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern then holds the real name.
        if (error || mkdtemp(pattern.data()) == nullptr) {
            std::perror("fuzz: cannot make a scratch folder");
            std::abort();
        }
        folder = pattern;
        std::atexit(removeFolder);
        return (folder / "input").string();
    }();
    return made;
}

}  // namespace

const std::string& scratchFile(const std::uint8_t* data, std::size_t size) {
    const std::string& name = path();
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Checked after close, so a failed flush of buffered bytes counts too.
    if (!out) {
        std::perror("fuzz: cannot write the scratch file");
        std::abort();
    }
    return name;
}

}  // namespace fuzzing
