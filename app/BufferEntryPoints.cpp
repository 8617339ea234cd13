// A stand-in for the mesh code's own table of buffer-object entry points: resolves the seven by
// name so that set-up checks them; replaced by that table when it exists.
#include "app/BufferEntryPoints.h"

#include "platform/GLContext.h"

namespace {
// In the order they are fetched.
constexpr const char* names[] = {"glBindBufferARB",    "glDeleteBuffersARB", "glGenBuffersARB", "glBufferDataARB",
                                 "glBufferSubDataARB", "glMapBufferARB",     "glUnmapBufferARB"};
}  // namespace

bool fetchBufferEntryPoints() {
    for (const char* name : names)
        if (platform::glProcAddress(name) == nullptr) return false;
    return true;
}
