// Textures from the program's bitmap resources.
#include "gfx/Texture.h"

#include <GL/glu.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "app/Errors.h"
#include "platform/GLContext.h"
#include "platform/Resources.h"

namespace gfx {

namespace {

constexpr GLenum bgrFormat = 0x80E0;  // GL_BGR_EXT: the bitmap's own byte order
constexpr GLint clampToEdge = 0x812F;  // GL_CLAMP_TO_EDGE: GL_CLAMP's texels under nearest filtering

// Level 0 alone, in RGB order, for a GL without the mipmap builder, BGR uploads or GL_CLAMP. With
// nearest filtering no other level is ever sampled.
void uploadLevelZero(const void* pixels, int width, int height) {
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const auto* bgr = static_cast<const unsigned char*>(pixels);
    std::vector<unsigned char> rgb(bgr, bgr + row * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) std::swap(rgb[y * row + x * 3], rgb[y * row + x * 3 + 2]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}

GLuint whiteTexture = 0;

struct BitmapDeleter {
    void operator()(platform::Bitmap* bitmap) const { platform::deleteBitmap(bitmap); }
};

}  // namespace

Texture::Texture(const void* pixels, int width, int height, GLint wrap) : id(0), width(width), height(height) {
    glGenTextures(1, &id);
    if (id == 0) throw SimpleError("glGenTextures failed!");
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const bool builder = platform::glFeatures().mipmapBuilder;
    if (!builder && wrap == GL_CLAMP) wrap = clampToEdge;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The unpack alignment of 4 set with the context skips the rows' padding.
    if (builder)
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, width, height, bgrFormat, GL_UNSIGNED_BYTE, pixels);
    else
        uploadLevelZero(pixels, width, height);
    unbindTexture();
}

Texture::~Texture() { glDeleteTextures(1, &id); }

void unbindTexture() {
    if (platform::glFeatures().textureZeroUntextured) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    if (whiteTexture == 0) {
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clampToEdge);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clampToEdge);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
}

std::unique_ptr<Texture> loadTexture(int resourceId, GLint wrap) {
    // The bitmap goes away on every path, also when the texture throws.
    std::unique_ptr<platform::Bitmap, BitmapDeleter> bitmap(platform::loadBitmap(resourceId));
    if (!bitmap) throw SimpleError("Can't load bitmap from resource");
    platform::BitmapInfo info{};
    if (!platform::getBitmapInfo(bitmap.get(), info)) throw SimpleError("GetObject failed!");
    // The upload reads three bytes a pixel; any other depth would be read past its end.
    if (info.bitsPerPixel != 24) throw SimpleError("Can't load bitmap from resource");
    return std::make_unique<Texture>(info.pixels, info.width, info.height, wrap);
}

}  // namespace gfx
