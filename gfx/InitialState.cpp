// The render thread's initial GL state, call by call.
#include "gfx/InitialState.h"

#include <GL/gl.h>

#include "gfx/Texture.h"

namespace gfx {

void setInitialState() {
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // the bitmaps' rows are padded to 4 bytes
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);  // back faces; the cull mode stays GL_BACK
    glFrontFace(GL_CW);      // clockwise polygons face the viewer
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    unbindTexture();
}

}  // namespace gfx
