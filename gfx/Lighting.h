// The scene's one light and the ball's material as fixed-function GL takes them. Where the GL has
// no fixed-function lighting they are kept, and the ball's colours are lit on the CPU by the same
// formula.
#pragma once

#include <GL/gl.h>

#include "gfx/VertexFormat.h"

namespace gfx {

struct Lighting {
    GLfloat ambient[4];    // the light model's ambient
    GLfloat direction[4];  // light 0's position, w = 0: a direction, given under the identity
    GLfloat specular[4];   // the material's specular; colour material gives ambient and diffuse
    GLfloat constantAttenuation;
};

// Colour material, the front material, light 0 and the light model; the modelview is left the
// identity, under which the light's direction is given.
void setLighting(const Lighting& light);

// What fixed-function lighting with `setLighting`'s light makes of a vertex of colour `color` and
// object-space normal `normal` under the column-major modelview `modelview`: no GL_NORMALIZE, a
// distant viewer, shininess 0, one-sided, each channel clamped to 0..1.
Color4 litColor(const GLfloat (&modelview)[16], const float (&normal)[3], Color4 color);

}  // namespace gfx
