// Asked only after opening failed, so a race can at worst give the general reason.
#include "document/OpenFailure.h"

#include "platform/File.h"

const char* whyNotOpened(const char* path) {
    switch (platform::whyNotOpened(path)) {
        case platform::OpenFailure::Missing: return "no such file";
        case platform::OpenFailure::Directory: return "is a directory";
        case platform::OpenFailure::NotRegularFile: return "not a regular file";
        case platform::OpenFailure::PermissionDenied: return "permission denied";
        case platform::OpenFailure::LinkLoop: return "too many levels of symbolic links";
        default: return "cannot be read";
    }
}
