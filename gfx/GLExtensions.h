// The GL_ARB_vertex_buffer_object entry points: process-wide, fetched once on the render thread
// after its context is current, used by the meshes.
#pragma once

// Without GL_GLEXT_PROTOTYPES the system headers declare only the pointer types, so these names
// never meet a prototype of the same name.
#include <GL/gl.h>
#include <GL/glext.h>

namespace gfx {

extern PFNGLBINDBUFFERARBPROC glBindBufferARB;
extern PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB;
extern PFNGLGENBUFFERSARBPROC glGenBuffersARB;
extern PFNGLBUFFERDATAARBPROC glBufferDataARB;
extern PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB;
extern PFNGLMAPBUFFERARBPROC glMapBufferARB;
extern PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB;

// Fetches the seven entry points in the order above through the platform layer, with the GL
// context current (the last two only where the GL maps buffers). False when any of them came
// back null (the caller treats that like the missing extension).
bool fetchBufferEntryPoints();

}  // namespace gfx
