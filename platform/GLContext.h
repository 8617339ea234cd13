// The OpenGL context of the window, made and used on the render thread only.
#pragma once

namespace platform {

class Window;
using GLContextHandle = void*;

// Double-buffered RGBA, 32 colour bits, depth 32 (then 24, then 16 where 32 is refused).
bool setPixelFormat(Window* window);
GLContextHandle createGLContext(Window* window);  // null on failure
bool makeCurrent(Window* window, GLContextHandle context);
bool releaseCurrent();  // no context current on this thread afterwards
bool deleteGLContext(GLContextHandle context);

// Address of a GL entry point by name; null when unknown. A non-null answer does not prove
// the function works: trust the extension string.
void* glProcAddress(const char* name);

// True when `name` occurs in the blank-separated extension list `list` followed by a blank.
// Only the byte after the name is looked at: a name that ends the list without a blank after it
// does not count.
bool hasExtension(const char* list, const char* name);

// One refresh per swap (vertical sync) for the current context. False when the window system
// does not offer it; the caller warns.
bool enableSwapControl(Window* window);

void swapBuffers(Window* window);

// What the context's GL does of GL 1.x as the scene uses it. A native driver does all of it; the
// page's GL, an emulation over WebGL, does none, and gfx takes its other paths there, each of which
// draws the very pixels of the native path on the same GL.
struct GLFeatures {
    bool displayLists = true;
    bool bufferMapping = true;                // glMapBufferARB
    bool quadsFromBuffers = true;             // GL_QUADS drawn from a buffer object
    bool boundIndicesForClientArrays = true;  // glDrawElements, client arrays, a bound index buffer
    bool fixedFunctionLighting = true;        // glLightf and colour material
    bool mipmapBuilder = true;                // gluBuild2DMipmaps, BGR uploads and GL_CLAMP
    bool textureZeroUntextured = true;        // texture 0 bound leaves fragments their colour
};
// The same answer for the whole run; valid before any context exists.
const GLFeatures& glFeatures();

}  // namespace platform
