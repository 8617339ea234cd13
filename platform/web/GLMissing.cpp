// Entry points the page's GL emulation does not have, present so that the shared drawing code
// links unchanged. glFeatures tells gfx not to rely on them, and none is called on its paths; the
// zoomed picture's attribute stack is never used either, since the canvas keeps the picture's size.
#include <GL/gl.h>
#include <GL/glu.h>

extern "C" {

GLuint glGenLists(GLsizei) { return 0; }
void glNewList(GLuint, GLenum) {}
void glEndList() {}
void glDeleteLists(GLuint, GLsizei) {}
void glListBase(GLuint) {}
void glCallLists(GLsizei, GLenum, const GLvoid*) {}
void glLightf(GLenum, GLenum, GLfloat) {}
void glPushAttrib(GLbitfield) {}
void glPopAttrib() {}
void glRasterPos2i(GLint, GLint) {}
void glDrawPixels(GLsizei, GLsizei, GLenum, GLenum, const GLvoid*) {}
void glGetTexImage(GLenum, GLint, GLenum, GLenum, GLvoid*) {}
GLint gluBuild2DMipmaps(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) { return GLU_INVALID_OPERATION; }
}
