// Extension lists: a substring search that resumes past each occurrence not followed by a blank.
#include <cstring>

#include "platform/GLContext.h"

namespace platform {

bool hasExtension(const char* list, const char* name) {
    // An empty name would be found at every byte without ever moving on.
    if (list == nullptr || name == nullptr || name[0] == '\0') return false;
    const std::size_t length = std::strlen(name);
    for (const char* found = std::strstr(list, name); found != nullptr; found = std::strstr(found + length, name))
        if (found[length] == ' ') return true;
    return false;
}

}  // namespace platform
