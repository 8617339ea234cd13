// A GL texture made from a 24-bit bitmap resource: full mipmap chain, nearest filtering, the
// caller's wrap mode, and the bitmap's own size for placing quads.
#pragma once

#include <GL/gl.h>

#include <memory>

namespace gfx {

class Texture {
public:
    // `pixels`: bottom-up rows of blue, green, red bytes, each row padded to 4 bytes.
    Texture(const void* pixels, int width, int height, GLint wrap);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    GLuint id;
    int width;  // pixels, as stored in the resource (GL may hold a power-of-two size)
    int height;
};

// GL_CLAMP or GL_REPEAT. Leaves no texture bound.
std::unique_ptr<Texture> loadTexture(int resourceId, GLint wrap);

// Binds no texture: texture 0. Where texture 0 samples black, one white texel stands in for it,
// which leaves every fragment its colour as no texture does; it is made by the first call, which
// setInitialState makes, and lasts as long as the context.
void unbindTexture();

}  // namespace gfx
