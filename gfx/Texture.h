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
    int width;   // pixels, as stored in the resource (GL may hold a power-of-two size)
    int height;
};

// GL_CLAMP or GL_REPEAT. Leaves no texture bound.
std::unique_ptr<Texture> loadTexture(int resourceId, GLint wrap);

}  // namespace gfx
