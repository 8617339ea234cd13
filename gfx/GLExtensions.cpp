// The buffer-object entry points and their one fetch.
#include "gfx/GLExtensions.h"

#include "platform/GLContext.h"

namespace gfx {

PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;

namespace {

template <class Pointer>
bool fetch(Pointer& pointer, const char* name) {
    pointer = reinterpret_cast<Pointer>(platform::glProcAddress(name));
    return pointer != nullptr;
}

}  // namespace

bool fetchBufferEntryPoints() {
    bool all = true;
    all &= fetch(glBindBufferARB, "glBindBufferARB");
    all &= fetch(glDeleteBuffersARB, "glDeleteBuffersARB");
    all &= fetch(glGenBuffersARB, "glGenBuffersARB");
    all &= fetch(glBufferDataARB, "glBufferDataARB");
    all &= fetch(glBufferSubDataARB, "glBufferSubDataARB");
    // A GL without mapping gets its buffers rewritten whole instead (the meshes ask glFeatures).
    if (!platform::glFeatures().bufferMapping) return all;
    all &= fetch(glMapBufferARB, "glMapBufferARB");
    all &= fetch(glUnmapBufferARB, "glUnmapBufferARB");
    return all;
}

}  // namespace gfx
