// Asked only after opening failed, so a race can at worst give the general reason.
#include "document/OpenFailure.h"

#include <filesystem>
#include <system_error>

const char* whyNotOpened(const char* path) {
    std::error_code error;
    const auto type = std::filesystem::status(path, error).type();
    if (type == std::filesystem::file_type::not_found) return "no such file";
    if (type == std::filesystem::file_type::directory) return "is a directory";
    if (!error && type != std::filesystem::file_type::regular) return "not a regular file";
    return "cannot be read";
}
