// The scene's light, set in GL or kept for lighting on the CPU.
#include "gfx/Lighting.h"

#include <algorithm>
#include <cmath>

#include "platform/GLContext.h"

namespace gfx {

namespace {

Lighting kept{};

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void setLighting(const Lighting& light) {
    kept = light;
    const bool fixed = platform::glFeatures().fixedFunctionLighting;
    if (fixed) {
        const GLfloat black[] = {0, 0, 0, 1};
        glEnable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, black);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, black);
        glMaterialfv(GL_FRONT, GL_SPECULAR, light.specular);
        glEnable(GL_LIGHT0);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, light.ambient);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (fixed) {
        glLightfv(GL_LIGHT0, GL_POSITION, light.direction);
        glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, light.constantAttenuation);
    }
}

Color4 litColor(const GLfloat (&m)[16], const float (&normal)[3], Color4 color) {
    // The normal goes by the inverse transpose of the modelview's upper 3 x 3, not renormalised.
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (det == 0)
        return {clamp01(color.r * kept.ambient[0]), clamp01(color.g * kept.ambient[1]),
                clamp01(color.b * kept.ambient[2]), clamp01(color.a)};
    // Rows of the inverse's transpose are the cofactors over the determinant.
    const float x = normal[0], y = normal[1], z = normal[2];
    const float nx = ((e * i - f * h) * x + (f * g - d * i) * y + (d * h - e * g) * z) / det;
    const float ny = ((c * h - b * i) * x + (a * i - c * g) * y + (b * g - a * h) * z) / det;
    const float nz = ((b * f - c * e) * x + (c * d - a * f) * y + (a * e - b * d) * z) / det;
    // A directional light: its unit vector, and attenuation does not apply.
    const float lx = kept.direction[0], ly = kept.direction[1], lz = kept.direction[2];
    const float length = std::sqrt(lx * lx + ly * ly + lz * lz);
    const float towardsLight = length > 0 ? (nx * lx + ny * ly + nz * lz) / length : 0;
    float r = color.r * kept.ambient[0], gr = color.g * kept.ambient[1], bl = color.b * kept.ambient[2];
    if (towardsLight > 0) {
        // Diffuse from the light's white; shininess 0 makes the specular term the material's whole.
        r += towardsLight * color.r + kept.specular[0];
        gr += towardsLight * color.g + kept.specular[1];
        bl += towardsLight * color.b + kept.specular[2];
    }
    return {clamp01(r), clamp01(gr), clamp01(bl), clamp01(color.a)};
}

}  // namespace gfx
